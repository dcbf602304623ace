/*
 * Sorts assignment kinds into the two limited groups and tests a layer's stored rows against their
 * twelve-place limits.
 */
#include "keys/KeyLimits.h"

#include "keys/KeyActionKinds.h"

#include <algorithm>

KeyLimitGroup LimitGroupOf(int32_t kind)
{
    switch (kind) {
    // Everything but macros and shortcuts travels in the remap table.
    case kKeyDisabled:
    case kKeyFunction:
    case kKeyFunctionHigh:
    case kKeyListChoice:
    case kKeyMultimedia:
    case kKeyLaunchProgram:
    case kKeyOpenWebPage:
    case kKeyPasteText:
    case kKeySwitchProfile:
        return KeyLimitGroup::Functions;
    case kKeyMacro:
    case kKeyShortcut:
        return KeyLimitGroup::MacroSlots;
    // Kind 0 and any unlisted kind have no limit.
    default:
        return KeyLimitGroup::None;
    }
}

int CountInGroup(std::span<const KeyAction> stored, KeyLimitGroup group)
{
    if (group == KeyLimitGroup::None)
        return 0;
    // Counts by each row's stored kind, so kinds 2 and 12 both count toward Functions.
    return static_cast<int>(std::count_if(stored.begin(), stored.end(),
        [group](const KeyAction& action) { return LimitGroupOf(action.macro_type) == group; }));
}

// With eleven rows in the group, 11 < 12 allows one more; with twelve it is refused.
bool AssignmentFits(std::span<const KeyAction> stored, int32_t kind)
{
    const KeyLimitGroup group = LimitGroupOf(kind);
    switch (group) {
    case KeyLimitGroup::Functions:
        return CountInGroup(stored, group) < kMaxFunctionKeys;
    case KeyLimitGroup::MacroSlots:
        return CountInGroup(stored, group) < kMaxMacroKeys;
    case KeyLimitGroup::None:
        break;
    }
    return true;
}
