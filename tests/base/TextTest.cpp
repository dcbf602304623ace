/*
 * Checks the UTF-8 conversions and the ASCII-only case helpers for Text. Decoding replaces each
 * malformed sequence with U+FFFD, encoding replaces lone surrogates, valid text survives a round
 * trip, and case changes touch only A–Z and a–z.
 */
#include "base/AsciiCase.h"
#include "base/Text.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    Text text;
};

// Lets gtest print the case name instead of the raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}


class Utf8Decode : public testing::TestWithParam<Utf8Case> {};

// Overlong forms, encoded surrogates, values above the Unicode maximum and truncated sequences all
// count as malformed. Each case fixes how many replacement characters the input yields.
TEST_P(Utf8Decode, DecodesOrReplaces)
{
    EXPECT_EQ(Utf8ToText(GetParam().utf8), GetParam().text);
}

// long_ascii_runs places multibyte sequences and a bad byte between ASCII runs of different
// lengths, so every boundary between ASCII and the rest is crossed.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decode, testing::Values(
    Utf8Case{"ascii", "abc", u"abc"},
    Utf8Case{"long_ascii_runs", "0123456789\xC3\xA9" "abcdefgh\xF0\x9F\x8E\xB9" "0123456\x80" "abcdefghi",
             u"0123456789\u00e9abcdefgh\U0001F3B90123456\uFFFDabcdefghi"},
    Utf8Case{"cjk", "\xE9\x85\x8D\xE7\xBD\xAE", u"配置"},
    Utf8Case{"astral", "\xF0\x9F\x8E\xB9", u"\U0001F3B9"},
    Utf8Case{"stray_continuation", "a\x80z", u"a\uFFFDz"},
    Utf8Case{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
    Utf8Case{"overlong_three", "\xE0\x80\xAF", u"\uFFFD"},
    Utf8Case{"surrogate_encoded", "\xED\xA0\x80", u"\uFFFD"},
    Utf8Case{"above_max", "\xF4\x90\x80\x80", u"\uFFFD"},
    Utf8Case{"truncated_at_end", "ab\xE9\x85", u"ab\uFFFD"},
    Utf8Case{"truncated_before_ascii", "\xE9\x85z", u"\uFFFDz"},
    Utf8Case{"invalid_lead", "\xFF\xFE", u"\uFFFD\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Encode, RoundTripsEveryPlaneAndReplacesLoneSurrogates)
{
    const Text sample = u"Key \u00e9 配置 \U0001F3B9";
    EXPECT_EQ(Utf8ToText(TextToUtf8(sample)), sample);
    // A high surrogate followed by an ordinary unit is a lone surrogate, and it becomes the
    // three-byte replacement sequence.
    EXPECT_EQ(TextToUtf8(Text{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(TextToUtf8(Text{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

TEST(Utf8Decode, ArbitraryBytesNeverCrash)
{
    std::string all;
    // Every byte value appears, and joining two copies makes the end of one run straight into the
    // start of the other.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const Text t = Utf8ToText(all + all);
    EXPECT_FALSE(t.empty());
    // Whatever the decoder yields is valid text, so encoding it and decoding it again changes
    // nothing.
    EXPECT_EQ(Utf8ToText(TextToUtf8(t)), t);
}

TEST(TextCompare, IgnoresAsciiCaseOnly)
{
    EXPECT_TRUE(EqualsIgnoreAsciiCase(u"UTF-8", u"utf-8"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(u"utf-8", u"utf-16"));
    // Only ASCII letters fold, so the accented capital and small letters stay different.
    EXPECT_FALSE(EqualsIgnoreAsciiCase(u"\u00c9", u"\u00e9"));
}

TEST(TextCase, ChangesAsciiLettersOnly)
{
    const struct {
        Text text;
        Text upper;
        Text lower;
    } cases[] = {
        {u"", u"", u""},
        {u"vid_1a2c&pid_7fff", u"VID_1A2C&PID_7FFF", u"vid_1a2c&pid_7fff"},
        // The letters next to the ASCII range and beyond it stay.
        {u"@[`{Az", u"@[`{AZ", u"@[`{az"},
        {u"\u00e9\u00c9\u4e2d", u"\u00e9\u00c9\u4e2d", u"\u00e9\u00c9\u4e2d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiUpper(c.text), c.upper) << TextToUtf8(c.text);
        EXPECT_EQ(AsciiLower(c.text), c.lower) << TextToUtf8(c.text);
    }
}

} // namespace
