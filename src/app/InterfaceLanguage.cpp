#include "app/InterfaceLanguage.h"

#include "platform/SettingsStore.h"

int32_t SettleInterfaceLanguage(SettingsStore& settings, int32_t userLanguage)
{
    const int32_t stored = settings.ReadLanguageSetting();
    if (stored != 0)
        return stored;
    settings.WriteLanguageSetting(userLanguage == 2052 ? 2052 : 1033);
    return userLanguage;
}
