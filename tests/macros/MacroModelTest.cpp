/*
 * Tests the macro model's plain helpers for names, play counts and step counting, and its
 * functions that save and copy steps through a profile database. The MacroStore fixture opens the
 * database in a scratch folder before each test and closes it afterwards; Records lists a macro's
 * stored steps. The name tests fix default numbering, copy suffixes, language-dependent display
 * names and refused names. The store tests check that saving replaces steps in list order and that
 * copying duplicates settings and steps under new record ids.
 */
#include "macros/MacroModel.h"

#include "base/Numbers.h"
#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MacroStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.OpenForModel(folder.AsText(), u"ORVA 87_V1")); }
    void TearDown() override { db.CloseDatabase(); }

    std::vector<MacroRecord> Records(int32_t id)
    {
        std::vector<MacroRecord> list;
        db.ListMacroRecords(id, list);
        return list;
    }

    ScratchFolder folder;
    ProfileDatabase db;
};

TEST(MacroNames, DefaultNamesTakeTheFirstNumberNoEntryShows)
{
    const std::vector<Text> none;
    // A default name is the base, a space, and the lowest number from 1 that no listed name
    // already uses.
    EXPECT_EQ(DefaultMacroName(u"Macro", none), u"Macro 1");
    const std::vector<Text> one = {u"Macro 1"};
    EXPECT_EQ(DefaultMacroName(u"Macro", one), u"Macro 2");
    // The first was renamed: its number is free again.
    const std::vector<Text> renamed = {u"Jump", u"Macro 2"};
    EXPECT_EQ(DefaultMacroName(u"Macro", renamed), u"Macro 1");
    // Exact comparison: other case and other spacing do not take a number.
    const std::vector<Text> lookalikes = {u"macro 1", u"Macro  1", u"Macro 1 "};
    EXPECT_EQ(DefaultMacroName(u"Macro", lookalikes), u"Macro 1");
    std::vector<Text> all;
    for (int i = 1; i <= 1000; ++i)
        all.push_back(u"宏 " + IntToText(i));
    // With every number from 1 to 1000 taken, the expected name is 宏 1000, which is already in the
    // list, not 宏 1001.
    EXPECT_EQ(DefaultMacroName(u"宏", all), u"宏 1000");
}

TEST(MacroNames, CopiesCountFromOne)
{
    const std::vector<Text> shown = {u"Jump"};
    EXPECT_EQ(CopyMacroName(u"Jump", shown), u"Jump - 1");
    const std::vector<Text> after = {u"Jump", u"Jump - 1"};
    EXPECT_EQ(CopyMacroName(u"Jump", after), u"Jump - 2");
    EXPECT_EQ(CopyMacroName(u"", std::vector<Text>{}), u" - 1");
}

TEST(MacroNames, DisplayNamesFollowTheInterfaceLanguage)
{
    struct Case {
        const char16_t* stored;
        int32_t language;
        const char16_t* base;
        const char16_t* shown;
    };
    // The cases show a leading "Macro" or "宏" swapped for the base under languages 1033 and 2052,
    // even before a letter as in "Macros". Lower case, a later position, an empty name and
    // language 1031 all keep the stored text.
    const Case cases[] = {
        {u"宏 3", 1033, u"Macro", u"Macro 3"},
        {u"Macro 3", 2052, u"宏", u"宏 3"},
        {u"Macros", 2052, u"宏", u"宏s"},
        {u"Macro 3", 1033, u"Macro", u"Macro 3"},
        {u"宏 3", 2052, u"宏", u"宏 3"},
        {u"macro 3", 2052, u"宏", u"macro 3"},
        {u"My Macro", 2052, u"宏", u"My Macro"},
        {u"宏 3", 1031, u"Makro", u"宏 3"},
        {u"", 1033, u"Macro", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacroDisplayName(c.stored, c.language, c.base), c.shown) << TextToUtf8(c.stored);
}

TEST(MacroNames, EmptyAndForbiddenNamesAreRefusedInAnyCase)
{
    EXPECT_EQ(CheckMacroName(u"Jump"), MacroNameCheck::Accepted);
    EXPECT_EQ(CheckMacroName(u""), MacroNameCheck::Empty);
    // Forbidden words are found in any letter case and inside longer text, while a lone space
    // counts as an acceptable name.
    EXPECT_EQ(CheckMacroName(u"wtf"), MacroNameCheck::Forbidden);
    EXPECT_EQ(CheckMacroName(u"xWtFx"), MacroNameCheck::Forbidden);
    EXPECT_EQ(CheckMacroName(u"STFU now"), MacroNameCheck::Forbidden);
    EXPECT_EQ(CheckMacroName(u"你去死吧"), MacroNameCheck::Forbidden);
    EXPECT_EQ(CheckMacroName(u" "), MacroNameCheck::Accepted);
}

TEST(MacroRules, PlayTimesStayWithinOneToNinetyNine)
{
    struct Case {
        const char16_t* field;
        int32_t stored;
    };
    // The field is read for a leading number and held to 1..99: "5x" gives 5, zero, negative,
    // empty or non-numeric text gives 1, and an overflowing number gives 99.
    const Case cases[] = {{u"0", 1}, {u"", 1}, {u"ab", 1}, {u"150", 99}, {u"99", 99},
                          {u"1", 1}, {u"5x", 5}, {u"-3", 1}, {u"99999999999", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampPlayTimes(c.field), c.stored) << TextToUtf8(c.field);
}

TEST(MacroRules, TypeOneStepsDoNotCount)
{
    const std::vector<MacroStepEntry> steps = {{u"A", 2, 65, 0}, {u"A", 3, 65, 0}, {u"x", 1, 0, 0}, {u"y", 0, 0, 0}};
    // Types 2, 3 and 0 count and type 1 does not, so four steps give 3.
    EXPECT_EQ(CountedSteps(steps), 3);
}

TEST_F(MacroStore, SavedStepsReplaceTheStoredOnesInListOrder)
{
    const int32_t id = db.AddMacro(u"m");
    const int32_t other = db.AddMacro(u"other");
    SaveMacroSteps(db, other, std::vector<MacroStepEntry>{{u"Z", 2, 90, 5}});
    SaveMacroSteps(db, id, std::vector<MacroStepEntry>{{u"A", 2, 65, 7}, {u"A", 3, 65, 0}});
    const std::vector<MacroStepEntry> moved = {{u"A", 3, 65, 0}, {u"B", 2, 66, 31000}, {u"A", 2, 65, 7}};
    // The reordered list replaces the two stored steps entirely, and each record's index becomes
    // its position in the list.
    SaveMacroSteps(db, id, moved);
    const auto records = Records(id);
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].record_index, i);
        EXPECT_EQ(records[i].macro_id, id);
    }
    EXPECT_EQ(StepsFromRecords(records), moved);
    EXPECT_EQ(Records(other).size(), 1u);

    SaveMacroSteps(db, id, std::vector<MacroStepEntry>{});
    EXPECT_TRUE(Records(id).empty());
    // No macro selected: nothing is written anywhere.
    SaveMacroSteps(db, 0, moved);
    EXPECT_EQ(Records(other).size(), 1u);
}

TEST_F(MacroStore, ACopyHasTheSettingsAndStepsWithFreshRecordIds)
{
    MacroInfo info;
    info.name = u"Jump";
    info.link_count = 4;
    info.play_times = 7;
    info.delay_type = 3;
    info.delay_time = 25;
    const int32_t id = db.AddMacroFull(info);
    SaveMacroSteps(db, id, std::vector<MacroStepEntry>{{u"A", 2, 65, 7}, {u"x", 1, 9, 0}, {u"A", 3, 65, 0}});

    const int32_t copy = CopyMacro(db, id, u"Jump - 1");
    ASSERT_GT(copy, id);
    MacroInfo stored;
    ASSERT_TRUE(db.GetMacro(copy, stored));
    EXPECT_EQ(stored.name, u"Jump - 1");
    EXPECT_EQ(stored.link_count, 4);
    EXPECT_EQ(stored.play_times, 7);
    EXPECT_EQ(stored.delay_type, 3);
    EXPECT_EQ(stored.delay_time, 25);
    const auto source = Records(id);
    const auto copied = Records(copy);
    ASSERT_EQ(copied.size(), source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_NE(copied[i].record_id, source[i].record_id);
        EXPECT_EQ(copied[i].macro_id, copy);
        EXPECT_EQ(copied[i].record_index, source[i].record_index);
        EXPECT_EQ(copied[i].desc, source[i].desc);
        EXPECT_EQ(copied[i].type, source[i].type);
        EXPECT_EQ(copied[i].value, source[i].value);
        EXPECT_EQ(copied[i].delay_time, source[i].delay_time);
    }
    // Both an id with no stored macro and id 0 return 0 instead of a new id.
    EXPECT_EQ(CopyMacro(db, 999, u"none"), 0);
    EXPECT_EQ(CopyMacro(db, 0, u"none"), 0);
}

} // namespace
