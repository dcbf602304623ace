/*
 * Covers three areas. The first is the tip shown for each key-action kind and function code, and
 * the split of function codes into two kinds at 500. The second is KeyActions storing key rows in
 * a profile database: clearing a key, the per-layer count limits, and the side table holding a
 * launch program's description and parameter. The fixture opens a new database in a scratch folder
 * and adds one profile, whose id must be 1 because every row the tests build and read uses profile
 * 1.
 */
#include "keys/KeyActionKinds.h"
#include "keys/KeyActions.h"
#include "keys/KeyLimits.h"
#include "keys/KeyTip.h"

#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Builds a key row from a key code, a kind and a value, which Get returns as macro_type and
// macro_value, plus a description. The other fields are fixed, so every row lands where the tests
// read it back as (1, 0).
KeyAction Assigned(int32_t key, int32_t kind, int32_t value, const char16_t* desc = u"label")
{
    return {0, 1, 0, key, 0, u"", kind, value, 0, 0, desc};
}

TEST(KeyTip, TitleAndLineByKind)
{
    struct Case {
        int32_t kind;
        int title; // 0: no tip
        const char16_t* line;
    };
    // Kinds 0, 4, 13 and -1 get no tip. Kind 1 has a title but an empty line. Kinds 2 and 12 share
    // title 205, and the remaining kinds show the row's description as their line.
    const Case cases[] = {
        {0, 0, u""}, {1, 202, u""}, {2, 205, u"desc"}, {3, 206, u"desc"}, {4, 0, u""}, {5, 207, u"desc"},
        {6, 208, u"desc"}, {7, 209, u"desc"}, {8, 210, u"desc"}, {9, 211, u"desc"}, {10, 212, u"desc"},
        {11, 214, u"desc"}, {12, 205, u"desc"}, {13, 0, u""}, {-1, 0, u""},
    };
    for (const Case& c : cases) {
        // Value 4 is a function code the keyboard knows (usage A).
        const std::optional<KeyTipContent> tip = KeyTip(Assigned(4, c.kind, 4, u"desc"));
        if (c.title == 0) {
            EXPECT_FALSE(tip.has_value()) << "kind " << c.kind;
            continue;
        }
        ASSERT_TRUE(tip.has_value()) << "kind " << c.kind;
        EXPECT_EQ(tip->titleTextId, c.title) << "kind " << c.kind;
        EXPECT_EQ(tip->line, c.line) << "kind " << c.kind;
    }
}

// Codes the keyboard defines no byte for (the former mouse buttons, 506..510)
// show as unknown instead of as what they once claimed to be.
TEST(KeyTip, FunctionCodesTheKeyboardDoesNotKnowShowAsUnknown)
{
    struct Case {
        int32_t kind;
        int32_t code;
        int title;
        const char16_t* line;
    };
    // Codes 250, 0, 506 and 510 switch the title to 215 and show the number itself instead of the
    // description. Codes 4, 175 and 238 keep the normal title.
    const Case cases[] = {
        {2, 4, 205, u"desc"},    {2, 175, 205, u"desc"},  {2, 238, 205, u"desc"}, {2, 250, 215, u"250"},
        {12, 506, 215, u"506"},  {12, 510, 215, u"510"},  {2, 0, 215, u"0"},
    };
    for (const Case& c : cases) {
        const std::optional<KeyTipContent> tip = KeyTip(Assigned(4, c.kind, c.code, u"desc"));
        ASSERT_TRUE(tip.has_value()) << c.code;
        EXPECT_EQ(tip->titleTextId, c.title) << c.code;
        EXPECT_EQ(tip->line, c.line) << c.code;
    }
}

TEST(KeyKinds, FunctionCodesFrom500AreTheHighKind)
{
    EXPECT_EQ(FunctionKindFor(499), kKeyFunction);
    EXPECT_EQ(FunctionKindFor(500), kKeyFunctionHigh);
}

class KeyActionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), u"ORVA 87_V1"));
        ASSERT_EQ(db_.AddProfile({0, u"Profile 1", 0, u"", 0}), 1);
    }
    ScratchFolder folder_;
    ProfileDatabase db_;
    // Members are built in declaration order, so db_ exists before keys_ takes it.
    KeyActions keys_{db_};
};

TEST_F(KeyActionsTest, ClearingAKeyRemovesItsRowAndKeyCodeZeroChangesNothing)
{
    // Key code 0 is refused with 0 and leaves the one stored row alone. Saving value 0 deletes the
    // row and also returns 0. Get on a key with no row returns kind kKeyNone with the key code
    // filled in.
    EXPECT_GT(keys_.Save(Assigned(4, kKeyFunction, 5)), 0);
    EXPECT_EQ(keys_.Save(Assigned(0, kKeyFunction, 5)), 0);
    EXPECT_EQ(keys_.List(1, 0).size(), 1u);
    EXPECT_EQ(keys_.Save(Assigned(4, kKeyFunction, 0)), 0);
    EXPECT_TRUE(keys_.List(1, 0).empty());
    const KeyAction none = keys_.Get(1, 0, 4);
    EXPECT_EQ(none.macro_type, kKeyNone);
    EXPECT_EQ(none.key_code, 4);
}

TEST_F(KeyActionsTest, LimitsCountTheStoredRowsOfTheLayerIncludingTheKeyReassigned)
{
    // Every kind that takes a place in the keyboard's remap table counts.
    const int32_t remapKinds[] = {kKeyFunction, kKeyFunctionHigh, kKeyDisabled, kKeyListChoice, kKeyMultimedia,
                                  kKeyLaunchProgram, kKeyOpenWebPage, kKeyPasteText, kKeySwitchProfile};
    // This stores 11 rows, cycling through the nine remap kinds with non-zero values 1..11. One
    // more still fits, and the twelfth row, on key 20, fills the group for every remap kind.
    for (int i = 0; i < 11; ++i)
        ASSERT_GT(keys_.Save(Assigned(4 + i, remapKinds[i % std::size(remapKinds)], 1 + i)), 0);
    EXPECT_TRUE(keys_.Fits(1, 0, kKeyFunction));
    ASSERT_GT(keys_.Save(Assigned(20, kKeyFunction, 5)), 0);
    for (const int32_t kind : remapKinds)
        EXPECT_FALSE(keys_.Fits(1, 0, kind)) << kind;
    EXPECT_TRUE(keys_.Fits(1, 0, kKeyMacro)) << "macros count in their own group";
    EXPECT_TRUE(keys_.Fits(1, 1, kKeyFunction)) << "another layer has its own count";

    // After six macro rows and six shortcut rows, neither kind fits any more. Before that, a macro
    // still fit even with the remap group full.
    for (int i = 0; i < 12; ++i)
        ASSERT_GT(keys_.Save(Assigned(40 + i, i % 2 ? kKeyMacro : kKeyShortcut, 1)), 0);
    EXPECT_FALSE(keys_.Fits(1, 0, kKeyShortcut));
    EXPECT_FALSE(keys_.Fits(1, 0, kKeyMacro));
}

TEST_F(KeyActionsTest, OtherDataRoundTripsAndAMissingIdReadsAsTypeZero)
{
    // The description holds a character outside the BMP and XML-special characters to prove they
    // survive storage. The value passed is 0, and the stored key row's value becomes the new
    // side-table id.
    const OtherKeySave saved =
        keys_.SaveOther(Assigned(4, kKeyLaunchProgram, 0), u"Editor \U0001F600 <&\"", u"/usr/bin/editor");
    ASSERT_EQ(saved.outcome, OtherKeySave::Stored);
    const int id = saved.other_id;
    EXPECT_EQ(keys_.Get(1, 0, 4).macro_value, id);
    const KeyOtherData data = keys_.OtherData(id);
    EXPECT_EQ(data.description, u"Editor \U0001F600 <&\"");
    EXPECT_EQ(data.parameter, u"/usr/bin/editor");
    EXPECT_EQ(data.type, kKeyLaunchProgram);
    EXPECT_EQ(keys_.OtherData(id + 1).type, 0);
}

} // namespace
