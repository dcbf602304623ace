#include "keys/KeyActionKinds.h"
#include "keys/KeyFunctionCatalogue.h"
#include "keys/KeyNames.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

std::set<int32_t> Codes()
{
    std::set<int32_t> codes;
    for (const KeyFunctionGroup& group : KeyFunctionCatalogue()) {
        for (const KeyFunctionItem& item : group.items)
            codes.insert(item.value);
    }
    return codes;
}

// Every key with a label can be put on another key, and nothing twice: one
// set of values must name one item, or the picker would mark the wrong one.
TEST(KeyFunctionCatalogue, OffersEveryLabelledUsageOnce)
{
    std::set<std::tuple<int32_t, int32_t, int32_t>> seen;
    for (const KeyFunctionGroup& group : KeyFunctionCatalogue()) {
        EXPECT_NE(group.titleText, 0);
        EXPECT_FALSE(group.items.empty());
        for (const KeyFunctionItem& item : group.items) {
            EXPECT_TRUE(seen.insert({item.value, item.value2, item.value3}).second) << item.value;
            EXPECT_NE(item.value, 0) << "a zero value would read as no assignment";
            EXPECT_TRUE(!item.label.empty() || item.labelText != 0) << item.value;
        }
    }
    const std::set<int32_t> codes = Codes();
    for (int32_t usage = 1; usage < 256; ++usage) {
        if (!UsageLabel(usage).empty()) {
            EXPECT_TRUE(codes.count(usage)) << "usage " << usage << " is missing";
        }
    }
}

// Every code offered is one the keyboard knows: a key usage, Fn or a media
// code, each a byte of its own.
TEST(KeyFunctionCatalogue, HoldsMediaCodesAndFnAndOnlyValuesOfOneByte)
{
    const std::set<int32_t> codes = Codes();
    ASSERT_EQ(MediaFunctionTexts().size(), 18u);
    for (const MediaFunctionText& media : MediaFunctionTexts())
        EXPECT_TRUE(codes.count(media.code)) << media.code;
    EXPECT_TRUE(codes.count(kFnKeyCode));
    for (const int32_t code : codes) {
        EXPECT_TRUE(code > 0 && code < 256) << code;
        EXPECT_TRUE(IsKnownFunctionCode(code)) << code;
    }
    for (const int32_t unknown : {0, 250, 255, 506, 507, 508, 509, 510})
        EXPECT_FALSE(IsKnownFunctionCode(unknown)) << unknown;
}

} // namespace
