/*
 * Turns a key's stored action into the tip the key picture shows: the kind picks a title text id,
 * and the second line is the action's description, or the code itself for a function code the
 * catalogue does not know.
 */
#include "keys/KeyTip.h"

#include "base/Numbers.h"
#include "keys/KeyActionKinds.h"
#include "keys/KeyFunctionCatalogue.h"

namespace {

constexpr int kUnknownFunctionText = 215;

int TitleTextFor(int32_t kind)
{
    switch (kind) {
    case kKeyDisabled: return 202;
    case kKeyFunction:
    case kKeyFunctionHigh: return 205;
    case kKeyMacro: return 206;
    case kKeyListChoice: return 207;
    case kKeyMultimedia: return 208;
    case kKeyShortcut: return 209;
    case kKeyLaunchProgram: return 210;
    case kKeyOpenWebPage: return 211;
    case kKeyPasteText: return 212;
    case kKeySwitchProfile: return 214;
    // Kinds not listed here, none among them, give 0, which KeyTip turns into no tip at all.
    default: return 0;
    }
}

} // namespace

std::optional<KeyTipContent> KeyTip(const KeyAction& action)
{
    const int title = TitleTextFor(action.macro_type);
    if (title == 0)
        return std::nullopt;
    if (action.macro_type == kKeyDisabled)
        return KeyTipContent{title, Text()};
    // Both function kinds share this check; an unknown code shows the unknown-function title with
    // the code as text, e.g. 4660 gives "4660".
    if ((action.macro_type == kKeyFunction || action.macro_type == kKeyFunctionHigh) &&
        !IsKnownFunctionCode(action.macro_value))
        return KeyTipContent{kUnknownFunctionText, IntToText(action.macro_value)};
    return KeyTipContent{title, action.macro_desc};
}
