/*
 * Checks three key-name tables against whole-range maps written out here. VirtualKeyToUsage maps
 * virtual key codes to usage numbers, and UsageLabel maps usage numbers to short labels.
 * RecordKeyLabel keeps the desktop's label for most codes but replaces the code and label for a
 * fixed set. Each test walks every integer in a range, so any code absent from the expected map
 * must give 0 or an empty label.
 */
#include "keys/KeyNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Every code with a usage; all others (up to 1000, and negative ones) give 0.
std::map<int, int> ExpectedUsages()
{
    std::map<int, int> m;
    // Letters map 'A' (65) to 4 through 'Z' (90) to 29. Digits map '1' (49) to 30 and '9' to 38,
    // while '0' comes after them at 39.
    for (int c = 'A'; c <= 'Z'; ++c)
        m[c] = c - 61;
    for (int c = '1'; c <= '9'; ++c)
        m[c] = c - 19;
    m['0'] = 39;
    // Code 666 reaches usage 50 even though it lies outside 0..255.
    m.insert({{13, 40}, {27, 41}, {8, 42}, {9, 43}, {32, 44}, {189, 45}, {187, 46}, {219, 47}, {221, 48},
              {220, 49}, {666, 50}, {186, 51}, {222, 52}, {192, 53}, {188, 54}, {190, 55}, {191, 56}, {20, 57}});
    // Codes 112..123 map to usages 58..69, which UsageLabel names F1..F12. Codes 124..135 map to
    // 104..115.
    for (int c = 112; c <= 123; ++c)
        m[c] = c - 112 + 58;
    for (int c = 124; c <= 135; ++c)
        m[c] = c - 124 + 104;
    m.insert({{44, 70}, {145, 71}, {19, 72}, {45, 73}, {36, 74}, {33, 75}, {46, 76}, {35, 77}, {34, 78},
              {39, 79}, {37, 80}, {40, 81}, {38, 82}, {144, 83}, {111, 84}, {106, 85}, {109, 86}, {107, 87},
              {108, 88}, {96, 98}, {110, 99}});
    // Codes 97..105 map to usages 89..97, which are labelled "1".."9" like the main digits. Code
    // 96 maps to 98, labelled "0".
    for (int c = 97; c <= 105; ++c)
        m[c] = c - 97 + 89;
    // Codes 136..139 map to themselves, and 254 maps to 175, which is labelled "Fn".
    m.insert({{162, 224}, {160, 225}, {164, 226}, {91, 227}, {163, 228}, {161, 229}, {165, 230}, {92, 231},
              {93, 101}, {226, 100}, {254, 175}, {136, 136}, {137, 137}, {138, 138}, {139, 139}});
    // Some usages have two codes: 173 and 302 both give 235, and 301 and 178 both give 236.
    m.insert({{173, 235}, {302, 235}, {301, 236}, {174, 233}, {175, 234}, {176, 239}, {177, 237}, {178, 236},
              {179, 238}, {166, 243}, {167, 244}, {168, 246}, {169, 245}, {170, 247}, {171, 248}, {172, 241},
              {182, 249}, {183, 242}, {180, 240}, {181, 232}});
    return m;
}

TEST(VirtualKeyToUsage, WholeRange)
{
    const std::map<int, int> expected = ExpectedUsages();
    // The range runs past both ends of every table, and the two extremes below must give 0 without
    // wrapping into a table entry.
    for (int code = -300; code <= 1000; ++code) {
        const auto it = expected.find(code);
        EXPECT_EQ(VirtualKeyToUsage(code), it == expected.end() ? 0 : it->second) << "code " << code;
    }
    EXPECT_EQ(VirtualKeyToUsage(INT32_MIN), 0);
    EXPECT_EQ(VirtualKeyToUsage(INT32_MAX), 0);
}

std::map<int, std::u16string> ExpectedLabels()
{
    std::map<int, std::u16string> m;
    for (int u = 4; u <= 29; ++u)
        m[u] = std::u16string(1, static_cast<char16_t>(u'A' + u - 4));
    // Usages 30..38 and 89..97 share the labels "1".."9"; m[u + 59] copies the label just set.
    for (int u = 30; u <= 38; ++u) {
        m[u] = std::u16string(1, static_cast<char16_t>(u'1' + u - 30));
        m[u + 59] = m[u];
    }
    m[39] = m[98] = u"0";
    // u - 57 turns usages 58..69 into "F1".."F12".
    for (int u = 58; u <= 69; ++u)
        m[u] = u"F" + AsciiToText(std::to_string(u - 57));
    m.insert({{40, u"Enter"}, {88, u"Enter"}, {41, u"Esc"}, {42, u"Backspace"}, {43, u"Tab"}, {44, u"Space"},
              {45, u"-_"}, {46, u"+="}, {47, u"[{"}, {48, u"]}"}, {49, u"\\"}, {51, u";:"}, {52, u"'"},
              {53, u"~`"}, {54, u"<,"}, {55, u">."}, {56, u"/?"}, {57, u"Caps"}, {70, u"Print"},
              {71, u"Scroll"}, {72, u"Pause"}, {73, u"Ins"}, {74, u"Home"}, {75, u"PgUp"}, {76, u"Del"},
              {77, u"End"}, {78, u"PgDn"}, {79, u"Right"}, {80, u"Left"}, {81, u"Down"}, {82, u"UP"},
              {83, u"NumL"}, {84, u"/"}, {85, u"*"}, {86, u"-"}, {87, u"+"}, {99, u"."}, {101, u"MENU"},
              {175, u"Fn"}, {224, u"L_Ctrl"}, {225, u"L_Shift"}, {226, u"L_Alt"}, {227, u"Win"},
              {228, u"R_Ctrl"}, {229, u"R_Shift"}, {230, u"R_Alt"}});
    return m;
}

TEST(UsageLabel, WholeRange)
{
    const std::map<int, std::u16string> expected = ExpectedLabels();
    for (int usage = -10; usage <= 300; ++usage) {
        const auto it = expected.find(usage);
        EXPECT_EQ(UsageLabel(usage), it == expected.end() ? u"" : it->second) << "usage " << usage;
    }
    // A usage that a virtual key reaches may still have no label.
    EXPECT_EQ(VirtualKeyToUsage(92), 231);
    EXPECT_TRUE(UsageLabel(231).empty());
}

TEST(RecordKeyLabel, WholeRange)
{
    // The plain Shift, Ctrl and Alt codes 16, 17 and 18 become the left-side codes 160, 162 and
    // 164 with L_ labels. Every other override keeps its code and only fixes its label.
    const std::map<int, std::pair<int, std::u16string>> overrides = {
        {16, {160, u"L_Shift"}}, {17, {162, u"L_Ctrl"}}, {18, {164, u"L_Alt"}}, {19, {19, u"Pause"}},
        {20, {20, u"Caps"}}, {33, {33, u"PgUp"}}, {34, {34, u"PgDn"}}, {44, {44, u"Print"}},
        {91, {91, u"Win"}}, {92, {92, u"RWin"}}, {93, {93, u"App"}}, {144, {144, u"NumL"}},
        {145, {145, u"Scroll"}}, {160, {160, u"L_Shift"}}, {161, {161, u"R_Shift"}},
        {162, {162, u"L_Ctrl"}}, {163, {163, u"R_Ctrl"}}, {164, {164, u"L_Alt"}}, {165, {165, u"R_Alt"}},
    };
    // Every code from 0 to 300 that has no override keeps both its code and the desktop's label.
    for (int code = 0; code <= 300; ++code) {
        const RecordedKey key = RecordKeyLabel(code, u"desktop name");
        const auto it = overrides.find(code);
        if (it == overrides.end()) {
            EXPECT_EQ(key.code, code);
            EXPECT_EQ(key.label, u"desktop name") << "code " << code;
        } else {
            EXPECT_EQ(key.code, it->second.first) << "code " << code;
            EXPECT_EQ(key.label, it->second.second) << "code " << code;
        }
    }
    // A label is passed through without changing case, and an empty label stays empty.
    EXPECT_EQ(RecordKeyLabel(65, u"a").label, u"a") << "the desktop's name of A is kept as it is";
    EXPECT_EQ(RecordKeyLabel(65, u"").label, u"");
}

} // namespace
