/*
 * Picks the interface language in this order: a stored language that has a file, then on a first
 * start the user's language if it has a file, then the shipped 2052 or 1033, and last the other of
 * those two.
 */
#include "app/InterfaceLanguage.h"

#include "base/Trace.h"
#include "platform/SettingsStore.h"

int32_t SettleInterfaceLanguage(SettingsStore& settings, int32_t userLanguage,
                                const std::function<bool(int32_t)>& hasLanguage)
{
    const int32_t stored = settings.ReadLanguageSetting();
    if (stored != 0 && hasLanguage(stored))
        return stored;
    // For example, a user language of 1041 gives 1033 here.
    const int32_t shipped = userLanguage == 2052 ? 2052 : 1033;
    settings.WriteLanguageSetting(shipped);
    if (stored != 0)
        Trace("language", "no language file for the stored language %d; %d is used and stored", stored, shipped);
    else if (hasLanguage(userLanguage))
        return userLanguage;
    if (hasLanguage(shipped))
        return shipped;
    const int32_t other = shipped == 2052 ? 1033 : 2052;
    Trace("language", "no language file for %d either; %d is used", shipped, other);
    return other;
}
