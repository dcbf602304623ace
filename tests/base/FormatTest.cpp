/*
 * Checks FormatText, a printf-style formatter for char16_t text. It covers the program's own path
 * and ID patterns; flags, widths and precision; and what happens with missing arguments, unknown
 * conversions, huge widths and null strings.
 */
#include "base/Format.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatText, FillsTheProgramsOwnPatterns)
{
    EXPECT_EQ(FormatText(u"db/%s_data.db", Text(u"K87")), u"db/K87_data.db");
    EXPECT_EQ(FormatText(u"language/%d.lan", 2052), u"language/2052.lan");
    EXPECT_EQ(FormatText(u"%s Files/", u"Brand 配置"), u"Brand 配置 Files/");
    EXPECT_EQ(FormatText(u"VID_%04X&PID_%04x", 0x258Au, 0x1Fu), u"VID_258A&PID_001f");
}

TEST(FormatText, HonoursFlagsWidthAndPrecision)
{
    EXPECT_EQ(FormatText(u"[%5d|%-5d|%05d|%+d]", 42, 42, 42, 42), u"[   42|42   |00042|+42]");
    EXPECT_EQ(FormatText(u"[%*d|%.3s|%-4s|%c]", 4, 7, u"abcdef", u"ab", u'Z'), u"[   7|abc|ab  |Z]");
    EXPECT_EQ(FormatText(u"%.2f %#x %lu %I64d %%", 3.14159, 255u, 9ul, int64_t(-5)), u"3.14 0xff 9 -5 %");
}

TEST(FormatText, SurvivesMissingArgumentsAndBadFormats)
{
    EXPECT_EQ(FormatText(u"a%db%sc"), u"abc");
    EXPECT_EQ(FormatText(u"tail %"), u"tail %");
    EXPECT_EQ(FormatText(u"%q and %", 1), u"%q and %");
    // A width near a billion does not fail the call: the result is capped at 4096 units.
    EXPECT_EQ(FormatText(u"%999999999d", 1).size(), 4096u);
    EXPECT_EQ(FormatText(u"%s", static_cast<const char16_t*>(nullptr)), u"");
}

} // namespace
