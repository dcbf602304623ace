/*
 * Gives fixed labels to HID keyboard usages and to recorded virtual keys. A 256-slot table indexed
 * by usage is filled at compile time from letter, digit and function-key runs plus named labels,
 * and UsageLabel reads it with a bounds check. Recording maps the generic modifiers to their
 * left-hand codes, then prefers the program's short name over the desktop's name.
 */
#include "keys/KeyNames.h"

#include <array>

namespace {

struct Label {
    int16_t code;
    const char16_t* text;
};

// Each code here must stay below 256, as BuildUsageTable writes it into its table by index.
constexpr Label kUsageLabels[] = {
    {40, u"Enter"}, {88, u"Enter"}, {41, u"Esc"}, {42, u"Backspace"}, {43, u"Tab"}, {44, u"Space"},
    {45, u"-_"}, {46, u"+="}, {47, u"[{"}, {48, u"]}"}, {49, u"\\"}, {51, u";:"}, {52, u"'"},
    {53, u"~`"}, {54, u"<,"}, {55, u">."}, {56, u"/?"}, {57, u"Caps"},
    {70, u"Print"}, {71, u"Scroll"}, {72, u"Pause"}, {73, u"Ins"}, {74, u"Home"}, {75, u"PgUp"},
    {76, u"Del"}, {77, u"End"}, {78, u"PgDn"}, {79, u"Right"}, {80, u"Left"}, {81, u"Down"},
    {82, u"UP"}, {83, u"NumL"}, {84, u"/"}, {85, u"*"}, {86, u"-"}, {87, u"+"}, {99, u"."},
    {101, u"MENU"}, {175, u"Fn"},
    {224, u"L_Ctrl"}, {225, u"L_Shift"}, {226, u"L_Alt"}, {227, u"Win"}, {228, u"R_Ctrl"},
    {229, u"R_Shift"}, {230, u"R_Alt"},
};

constexpr const char16_t* kLetters[26] = {
    u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L", u"M",
    u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U", u"V", u"W", u"X", u"Y", u"Z",
};
constexpr const char16_t* kDigits[10] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
constexpr const char16_t* kFunctionKeys[12] = {
    u"F1", u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"F11", u"F12",
};

constexpr std::array<const char16_t*, 256> BuildUsageTable()
{
    std::array<const char16_t*, 256> table{};
    for (int i = 0; i < 26; ++i)
        table[4 + i] = kLetters[i];
    // Usages 30..38 and 89..97 are the digits 1..9 of the main block and of the pad; 39 and 98 are
    // their 0.
    for (int i = 0; i < 9; ++i) {
        table[30 + i] = kDigits[i + 1];
        table[89 + i] = kDigits[i + 1];
    }
    table[39] = kDigits[0];
    table[98] = kDigits[0];
    for (int i = 0; i < 12; ++i)
        table[58 + i] = kFunctionKeys[i];
    for (const Label& label : kUsageLabels)
        table[label.code] = label.text;
    return table;
}

constexpr std::array<const char16_t*, 256> kUsageTable = BuildUsageTable();

// Keyed by virtual-key code, not by HID usage, so code 44 here is not the usage 44 of the table
// above.
constexpr Label kRecordOverrides[] = {
    {19, u"Pause"}, {20, u"Caps"}, {33, u"PgUp"}, {34, u"PgDn"}, {44, u"Print"}, {91, u"Win"},
    {92, u"RWin"}, {93, u"App"}, {144, u"NumL"}, {145, u"Scroll"}, {160, u"L_Shift"},
    {161, u"R_Shift"}, {162, u"L_Ctrl"}, {163, u"R_Ctrl"}, {164, u"L_Alt"}, {165, u"R_Alt"},
};

// The generic modifiers are stored as their left-hand keys.
int32_t SidedCode(int32_t virtualKey)
{
    switch (virtualKey) {
    case 16: return 160;
    case 17: return 162;
    case 18: return 164;
    default: return virtualKey;
    }
}

} // namespace

TextView UsageLabel(int32_t usage)
{
    // Usages outside 0..255 and unset slots both give the empty view.
    if (usage < 0 || usage >= static_cast<int32_t>(kUsageTable.size()))
        return {};
    const char16_t* label = kUsageTable[static_cast<size_t>(usage)];
    return label ? TextView(label) : TextView();
}

TextView RecordKeyOverride(int32_t virtualKey)
{
    for (const Label& label : kRecordOverrides)
        if (label.code == virtualKey)
            return label.text;
    return {};
}

RecordedKey RecordKeyLabel(int32_t virtualKey, TextView desktopName)
{
    RecordedKey key;
    // The override is looked up by the sided code: virtual key 17 becomes 162 and takes "L_Ctrl";
    // a key with no override, such as 65, keeps desktopName.
    key.code = SidedCode(virtualKey);
    const TextView label = RecordKeyOverride(key.code);
    key.label = Text(label.empty() ? desktopName : label);
    return key;
}
