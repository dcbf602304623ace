#pragma once

#include <cstdint>

// What a key can be assigned to: the macro_type of a KeyAction. The meaning
// of macro_value follows the kind.
enum KeyActionKind : int32_t {
    kKeyNone = 0,             // the key's own function; never stored
    kKeyDisabled = 1,         // macro_value 1
    kKeyFunction = 2,         // function code below 500, with its second and third values
    kKeyMacro = 3,            // macro_id
    kKeyListChoice = 5,       // item 1..8
    kKeyMultimedia = 6,       // item 1..7
    kKeyShortcut = 7,         // built-in sequence 1..15
    kKeyLaunchProgram = 8,    // the id of a KeyOtherData row, for kinds 8..11
    kKeyOpenWebPage = 9,
    kKeyPasteText = 10,
    kKeySwitchProfile = 11,
    kKeyFunctionHigh = 12,    // function code of 500 or more
};

// Function codes from here on are stored as kKeyFunctionHigh.
inline constexpr int32_t kFirstHighFunctionCode = 500;
inline constexpr int32_t kFnKeyCode = 175;

// Keys per profile and layer that may carry a key function (kinds 2 and 12),
// and keys that may carry a macro or shortcut (kinds 3 and 7): the keyboard's
// remap table and macro slots have twelve places each.
inline constexpr int kMaxFunctionKeys = 12;
inline constexpr int kMaxMacroKeys = 12;

// The kind an item picked from the function list is stored as.
constexpr int32_t FunctionKindFor(int32_t functionCode)
{
    return functionCode < kFirstHighFunctionCode ? kKeyFunction : kKeyFunctionHigh;
}

// Kinds whose action the PC carries out when the keyboard reports the key.
constexpr bool IsOtherActionKind(int32_t kind)
{
    return kind >= kKeyLaunchProgram && kind <= kKeySwitchProfile;
}
