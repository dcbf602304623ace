/*
 * Checks the text-to-number helpers against C runtime parsing. Leading blanks and a sign are
 * accepted, parsing stops at the first character that is not a digit, and values out of range
 * clamp to the type's limits.
 */
#include "base/Numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct DecimalCase {
    Text text;
    int32_t value;
};

TEST(DecimalToInt, FollowsTheCRuntime)
{
    // A sign that is not directly followed by a digit, as in " - 3", gives 0. "0x10" stops at the
    // x.
    const DecimalCase cases[] = {
        {u"2052", 2052}, {u"  42", 42}, {u"+7", 7}, {u"-15", -15}, {u"12ab", 12},
        {u"abc", 0}, {u"", 0}, {u"-", 0}, {u" - 3", 0}, {u"0x10", 0},
        {u"2147483647", std::numeric_limits<int32_t>::max()},
        {u"99999999999999999999", std::numeric_limits<int32_t>::max()},
        {u"-2147483648", std::numeric_limits<int32_t>::min()},
        {u"-99999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalToInt(c.text), c.value) << TextToUtf8(c.text);
}

struct HexCase {
    Text text;
    uint32_t value;
};

TEST(HexToUInt, FollowsTheCRuntime)
{
    // "-1" gives all bits set, because it is negated as an unsigned value. "0x" with no hex digit
    // after it gives 0.
    const HexCase cases[] = {
        {u"258A", 0x258A}, {u"0x258a", 0x258A}, {u"0X1f", 0x1F}, {u" ff", 0xFF},
        {u"12zz", 0x12}, {u"zz", 0}, {u"", 0}, {u"0x", 0}, {u"0xg", 0},
        {u"FFFFFFFF", 0xFFFFFFFFu}, {u"1FFFFFFFF", 0xFFFFFFFFu}, {u"-1", 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexToUInt(c.text), c.value) << TextToUtf8(c.text);
}

TEST(IntToText, WritesDecimal)
{
    EXPECT_EQ(IntToText(1033), u"1033");
    EXPECT_EQ(IntToText(-1), u"-1");
}

} // namespace
