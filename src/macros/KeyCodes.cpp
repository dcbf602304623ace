/*
 * Maps keys between X keycodes, Windows virtual-key codes, X keysym names and display names
 * through one static table. BuildTable indexes that table by X keycode at compile time, so a
 * lookup by keycode is a single array access. Lookups by name or keysym walk the table in order
 * and take the first match. Each function answers an unknown key with 0 or an empty name.
 */
#include "macros/KeyCodes.h"

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace {

// One key of the table. Evdev codes are unique in it, while two entries may share a virtual key,
// as both Enter keys do with 0x0D.
struct KeyEntry {
    uint16_t evdev;      // kernel key code; the X keycode is this + 8
    uint8_t virtualKey;  // Windows virtual-key code
    const char* xName;   // X keysym name of the standard PC keymap
    // The label for the step list; a string literal, so a view over it stays valid for the whole
    // run.
    const char16_t* name;
};

// Example: evdev 42, left Shift, is X keycode 50.
constexpr uint32_t kXOffset = 8;

// The 104/105-key PC keyboard and its media and browser keys.
constexpr KeyEntry kKeys[] = {
    {1, 0x1B, "Escape", u"Esc"},
    {2, '1', "1", u"1"}, {3, '2', "2", u"2"}, {4, '3', "3", u"3"}, {5, '4', "4", u"4"},
    {6, '5', "5", u"5"}, {7, '6', "6", u"6"}, {8, '7', "7", u"7"}, {9, '8', "8", u"8"},
    {10, '9', "9", u"9"}, {11, '0', "0", u"0"},
    {12, 0xBD, "minus", u"-"}, {13, 0xBB, "equal", u"="}, {14, 0x08, "BackSpace", u"Backspace"},
    {15, 0x09, "Tab", u"Tab"},
    {16, 'Q', "q", u"Q"}, {17, 'W', "w", u"W"}, {18, 'E', "e", u"E"}, {19, 'R', "r", u"R"},
    {20, 'T', "t", u"T"}, {21, 'Y', "y", u"Y"}, {22, 'U', "u", u"U"}, {23, 'I', "i", u"I"},
    {24, 'O', "o", u"O"}, {25, 'P', "p", u"P"},
    {26, 0xDB, "bracketleft", u"["}, {27, 0xDD, "bracketright", u"]"}, {28, 0x0D, "Return", u"Enter"},
    {29, 0xA2, "Control_L", u"L_Ctrl"},
    {30, 'A', "a", u"A"}, {31, 'S', "s", u"S"}, {32, 'D', "d", u"D"}, {33, 'F', "f", u"F"},
    {34, 'G', "g", u"G"}, {35, 'H', "h", u"H"}, {36, 'J', "j", u"J"}, {37, 'K', "k", u"K"},
    {38, 'L', "l", u"L"},
    {39, 0xBA, "semicolon", u";"}, {40, 0xDE, "apostrophe", u"'"}, {41, 0xC0, "grave", u"`"},
    {42, 0xA0, "Shift_L", u"L_Shift"}, {43, 0xDC, "backslash", u"\\"},
    {44, 'Z', "z", u"Z"}, {45, 'X', "x", u"X"}, {46, 'C', "c", u"C"}, {47, 'V', "v", u"V"},
    {48, 'B', "b", u"B"}, {49, 'N', "n", u"N"}, {50, 'M', "m", u"M"},
    {51, 0xBC, "comma", u","}, {52, 0xBE, "period", u"."}, {53, 0xBF, "slash", u"/"},
    {54, 0xA1, "Shift_R", u"R_Shift"}, {55, 0x6A, "KP_Multiply", u"Num *"}, {56, 0xA4, "Alt_L", u"L_Alt"},
    {57, 0x20, "space", u"Space"}, {58, 0x14, "Caps_Lock", u"Caps"},
    {59, 0x70, "F1", u"F1"}, {60, 0x71, "F2", u"F2"}, {61, 0x72, "F3", u"F3"}, {62, 0x73, "F4", u"F4"},
    {63, 0x74, "F5", u"F5"}, {64, 0x75, "F6", u"F6"}, {65, 0x76, "F7", u"F7"}, {66, 0x77, "F8", u"F8"},
    {67, 0x78, "F9", u"F9"}, {68, 0x79, "F10", u"F10"},
    {69, 0x90, "Num_Lock", u"NumL"}, {70, 0x91, "Scroll_Lock", u"Scroll"},
    {71, 0x67, "KP_7", u"Num 7"}, {72, 0x68, "KP_8", u"Num 8"}, {73, 0x69, "KP_9", u"Num 9"},
    {74, 0x6D, "KP_Subtract", u"Num -"}, {75, 0x64, "KP_4", u"Num 4"}, {76, 0x65, "KP_5", u"Num 5"},
    {77, 0x66, "KP_6", u"Num 6"}, {78, 0x6B, "KP_Add", u"Num +"}, {79, 0x61, "KP_1", u"Num 1"},
    {80, 0x62, "KP_2", u"Num 2"}, {81, 0x63, "KP_3", u"Num 3"}, {82, 0x60, "KP_0", u"Num 0"},
    {83, 0x6E, "KP_Decimal", u"Num ."},
    {86, 0xE2, "less", u"<"}, {87, 0x7A, "F11", u"F11"}, {88, 0x7B, "F12", u"F12"},
    {96, 0x0D, "KP_Enter", u"Num Enter"}, {97, 0xA3, "Control_R", u"R_Ctrl"},
    {98, 0x6F, "KP_Divide", u"Num /"}, {99, 0x2C, "Print", u"Print"}, {100, 0xA5, "Alt_R", u"R_Alt"},
    {102, 0x24, "Home", u"Home"}, {103, 0x26, "Up", u"Up"}, {104, 0x21, "Prior", u"PgUp"},
    {105, 0x25, "Left", u"Left"}, {106, 0x27, "Right", u"Right"}, {107, 0x23, "End", u"End"},
    {108, 0x28, "Down", u"Down"}, {109, 0x22, "Next", u"PgDn"}, {110, 0x2D, "Insert", u"Ins"},
    {111, 0x2E, "Delete", u"Del"},
    {113, 0xAD, "XF86AudioMute", u"Mute"}, {114, 0xAE, "XF86AudioLowerVolume", u"Volume Down"},
    {115, 0xAF, "XF86AudioRaiseVolume", u"Volume Up"}, {119, 0x13, "Pause", u"Pause"},
    {125, 0x5B, "Super_L", u"Win"}, {126, 0x5C, "Super_R", u"RWin"}, {127, 0x5D, "Menu", u"App"},
    {128, 0xA9, "Cancel", u"Browser Stop"}, {140, 0xB7, "XF86Calculator", u"Calculator"},
    {142, 0x5F, "XF86Sleep", u"Sleep"}, {155, 0xB4, "XF86Mail", u"Mail"},
    {156, 0xAB, "XF86Favorites", u"Favorites"}, {157, 0xB6, "XF86MyComputer", u"My Computer"},
    {158, 0xA6, "XF86Back", u"Browser Back"}, {159, 0xA7, "XF86Forward", u"Browser Forward"},
    {163, 0xB0, "XF86AudioNext", u"Next Track"}, {164, 0xB3, "XF86AudioPlay", u"Play/Pause"},
    {165, 0xB1, "XF86AudioPrev", u"Previous Track"}, {166, 0xB2, "XF86AudioStop", u"Stop"},
    {171, 0xB5, "XF86Tools", u"Media"}, {172, 0xAC, "XF86HomePage", u"Browser Home"},
    {173, 0xA8, "XF86Reload", u"Browser Refresh"},
    {183, 0x7C, "F13", u"F13"}, {184, 0x7D, "F14", u"F14"}, {185, 0x7E, "F15", u"F15"},
    {186, 0x7F, "F16", u"F16"}, {187, 0x80, "F17", u"F17"}, {188, 0x81, "F18", u"F18"},
    {189, 0x82, "F19", u"F19"}, {190, 0x83, "F20", u"F20"}, {191, 0x84, "F21", u"F21"},
    {192, 0x85, "F22", u"F22"}, {193, 0x86, "F23", u"F23"}, {194, 0x87, "F24", u"F24"},
    {217, 0xAA, "XF86Search", u"Browser Search"}, {226, 0xB5, "XF86AudioMedia", u"Media"},
};

// X keycodes fit below 256; the table's largest evdev code, 226, lands at 234.
constexpr size_t kTableSize = 256;

// Runs at compile time, so an evdev code of 248 or more would index past the array and stop the
// build. Keycodes with no entry stay null.
constexpr std::array<const KeyEntry*, kTableSize> BuildTable()
{
    std::array<const KeyEntry*, kTableSize> table{};
    for (const KeyEntry& entry : kKeys)
        table[entry.evdev + kXOffset] = &entry;
    return table;
}

constexpr std::array<const KeyEntry*, kTableSize> kByXKeycode = BuildTable();

// Keycodes of 256 or more give null rather than an index past the array.
const KeyEntry* Find(uint32_t xKeycode)
{
    return xKeycode < kTableSize ? kByXKeycode[xKeycode] : nullptr;
}

} // namespace

// Example: X keycode 50 finds evdev 42 and returns 0xA0; keycode 92, evdev 84, has no entry and
// returns 0.
int32_t VirtualKeyFromXKeycode(uint32_t xKeycode)
{
    const KeyEntry* entry = Find(xKeycode);
    return entry ? entry->virtualKey : 0;
}

// Searches kKeys in order, matching exactly and case-sensitively apart from the one-letter rule.
// Example: "A" becomes "a", found at evdev 30, giving 38; "shift_l" matches nothing and gives 0.
uint32_t XKeycodeFromName(std::string_view name)
{
    // A single upper-case letter names the same key as its lower-case keysym.
    std::string lowered(name);
    if (lowered.size() == 1 && lowered[0] >= 'A' && lowered[0] <= 'Z')
        lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
    for (const KeyEntry& entry : kKeys) {
        if (lowered == entry.xName)
            return entry.evdev + kXOffset;
    }
    return 0;
}

uint32_t StandardXKeycodeForKeysym(uint32_t xKeycode, uint32_t keysym)
{
    // Without this, NoSymbol would match any table name that xkb_keysym_from_name does not know,
    // since that call gives NoSymbol for such a name.
    if (keysym == XKB_KEY_NoSymbol)
        return 0;
    const xkb_keysym_t lowered = xkb_keysym_to_lower(keysym);
    auto carries = [lowered](const KeyEntry& entry) {
        return xkb_keysym_from_name(entry.xName, XKB_KEYSYM_NO_FLAGS) == lowered;
    };
    if (const KeyEntry* at = Find(xKeycode); at && carries(*at))
        return 0;
    // Otherwise the first entry in table order whose keysym matches. Example: a q arriving on
    // keycode 200, whose entry is F22, gives evdev 16, so 24. Each call converts every name it
    // passes.
    for (const KeyEntry& entry : kKeys) {
        if (carries(entry))
            return entry.evdev + kXOffset;
    }
    return 0;
}

// Example: X keycode 79, evdev 71, gives "Num 7"; an unknown keycode gives an empty view.
TextView KeyNameOfXKeycode(uint32_t xKeycode)
{
    const KeyEntry* entry = Find(xKeycode);
    return entry ? TextView(entry->name) : TextView();
}
