/*
 * Tests the profile naming helpers and ProfileModel against a real SQLite profile database in a
 * scratch folder. The free functions are checked alone, through tables of cases:
 * DisplayProfileName replaces a leading default word with the current language's base word,
 * MakeUniqueName picks the lowest unused number, and ContainsForbiddenWord matches a fixed word
 * list regardless of case. The fixture opens a fresh database in SetUp and sets the language, so
 * each model test starts empty and its first Load fills it. Count and Names read results back
 * through SQL and through the returned list.
 */
#include "profiles/ProfileModel.h"
#include "store/RecordNames.h"
#include "store/DisplayName.h"

#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"
#include "store/SQLiteStatement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

TEST(DisplayProfileName, FollowsTheInterfaceLanguage)
{
    // Each case holds the stored name, the language id, the base word passed for that language,
    // and the text expected on screen.
    struct Case {
        const char16_t* stored;
        int32_t language;
        const char16_t* base;
        const char16_t* shown;
    };
    // Worked case: "Profiles of mine" under 2052 shows as "配置方案s of mine", because the word is
    // matched at the start of the name and case-sensitively, not as a whole word; "profile 2" and
    // "My Profile" therefore stay as stored. Under 1031, with a base word of its own, neither
    // default word is replaced.
    const Case cases[] = {
        {u"Profile 2", 2052, u"配置方案", u"配置方案 2"},
        {u"Profile 2", 1033, u"Profile", u"Profile 2"},
        {u"Profile", 2052, u"配置方案", u"配置方案"},
        {u"Profiles of mine", 2052, u"配置方案", u"配置方案s of mine"},
        {u"profile 2", 2052, u"配置方案", u"profile 2"},
        {u"Profil", 2052, u"配置方案", u"Profil"},
        {u"My Profile", 2052, u"配置方案", u"My Profile"},
        {u"配置方案 3", 1033, u"Profile", u"Profile 3"},
        {u"配置方案 3", 2052, u"配置方案", u"配置方案 3"},
        {u"配置方", 1033, u"Profile", u"配置方"},
        {u"Profile 2", 1031, u"Profil", u"Profile 2"},
        {u"配置方案 3", 1031, u"Profil", u"配置方案 3"},
        {u"", 2052, u"配置方案", u""},
    };
    // The streamed text names the failing case, since one test runs the whole table.
    for (const Case& c : cases)
        EXPECT_EQ(DisplayProfileName(c.stored, c.language, c.base), c.shown)
            << TextToUtf8(c.stored) << " in " << c.language;
}

TEST(MakeUniqueName, TakesTheFirstFreeNumber)
{
    // Numbers 1, 2 and 4 are taken, so 3 is the lowest free one.
    const std::vector<Text> gaps{u"Profile 1", u"Profile 2", u"Profile 4"};
    EXPECT_EQ(MakeUniqueName(u"Profile", gaps), u"Profile 3");
    // With no names at all, numbering starts at 1, not 0.
    EXPECT_EQ(MakeUniqueName(u"Profile", {}), u"Profile 1");
    // "profile 1" differs by case and "Profile 1 " by a trailing space, so neither takes number 1.
    const std::vector<Text> otherCase{u"profile 1", u"Profile 1 "};
    EXPECT_EQ(MakeUniqueName(u"Profile", otherCase), u"Profile 1") << "compared exactly";
    std::vector<Text> all;
    // Every number from 1 to 1000 is taken here, and the expected answer is still "P 1000".
    for (int n = 1; n <= 1000; ++n)
        all.push_back(u"P " + AsciiToText(std::to_string(n)));
    EXPECT_EQ(MakeUniqueName(u"P", all), u"P 1000");
}

TEST(ForbiddenWords, FifteenLowerCaseWordsMatchedAsSubstrings)
{
    // The list size is pinned, so adding or dropping a word fails here.
    EXPECT_EQ(kForbiddenWords.size(), 15u);
    for (TextView word : kForbiddenWords) {
        // Each word is embedded between other text, so it must match as a substring.
        EXPECT_TRUE(ContainsForbiddenWord(u"my " + Text(word) + u" keys"));
        // Stored words hold no capitals; the upper- and mixed-case probes below then show that the
        // input is matched regardless of case.
        for (char16_t c : word)
            EXPECT_FALSE(c >= u'A' && c <= u'Z');
    }
    EXPECT_TRUE(ContainsForbiddenWord(u"GAME WTF"));
    EXPECT_TRUE(ContainsForbiddenWord(u"NmSl"));
    EXPECT_FALSE(ContainsForbiddenWord(u"Gaming"));
    EXPECT_FALSE(ContainsForbiddenWord(u"操作 配置"));
    EXPECT_FALSE(ContainsForbiddenWord(u""));
}

class ProfileModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The assertion stops the test if the database cannot be opened in the scratch folder.
        ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), u"ORVA 87_V1"));
        // Tests that need another language call SetLanguage again before their first Load.
        model_.SetLanguage(1033, u"Profile");
    }

    // Runs a single-value query; -1 on a prepare failure or when no row comes back, so it cannot
    // be mistaken for a real count of 0.
    int Count(const char* sql)
    {
        SQLiteStatement s;
        if (db_.Prepare(s, sql) != SQLITE_OK || s.Step() != SQLITE_ROW)
            return -1;
        return s.ColumnInt(0);
    }

    static std::vector<Text> Names(const ProfileList& list)
    {
        std::vector<Text> names;
        for (const ProfileItem& item : list.items)
            names.push_back(item.name);
        return names;
    }

    // Members are built in declaration order and destroyed in reverse: the folder outlives the
    // database in it, and the database outlives the model that holds it.
    ScratchFolder folder_;
    ProfileDatabase db_;
    ProfileModel model_{db_};
};

TEST_F(ProfileModelTest, ANewDatabaseGetsThreeProfilesTheSettingsAndTheFirstActive)
{
    // The first Load on an empty database creates the three default profiles, named in the
    // language set at that moment.
    model_.SetLanguage(2052, u"配置方案");
    const ProfileList list = model_.Load();
    EXPECT_EQ(Names(list), (std::vector<Text>{u"配置方案 1", u"配置方案 2", u"配置方案 3"}));
    // current is a profile id, which starts at 1; selected is a list index, which starts at 0.
    EXPECT_EQ(list.current, 1);
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(db_.GetActiveProfile(), 1);
    // Loading also writes 11 settings rows for profile 1.
    EXPECT_EQ(Count("SELECT count(*) FROM t_configdata WHERE profile = 1"), 11);

    // Loading again creates nothing more and follows the language.
    model_.SetLanguage(1033, u"Profile");
    EXPECT_EQ(Names(model_.Load()), (std::vector<Text>{u"Profile 1", u"Profile 2", u"Profile 3"}));
    // The stored names stay as they are; only their display follows the language, and no rows are
    // added.
    EXPECT_EQ(Count("SELECT count(*) FROM t_profile_data"), 3);
    EXPECT_EQ(Count("SELECT count(*) FROM t_configdata"), 11);
}

TEST_F(ProfileModelTest, TheActiveProfileIsCurrentAndAGoneOneIsReplacedByTheFirst)
{
    model_.Load();
    // Profile 3 made active is reported as current id 3 at list index 2.
    ASSERT_TRUE(db_.SetActiveProfile(3));
    ProfileList list = model_.Load();
    EXPECT_EQ(list.current, 3);
    EXPECT_EQ(list.selected, 2);

    // With the active profile gone, Load falls back to the first profile and stores it as active
    // again.
    ASSERT_TRUE(db_.DeleteProfile(3));
    list = model_.Load();
    EXPECT_EQ(list.current, 1);
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(db_.GetActiveProfile(), 1);
}

TEST_F(ProfileModelTest, AddFillsTheGapAndStopsAt200)
{
    // Ids 1 to 3 carry the names 1, 2 and 4, so Add's name comes from the free number and its id
    // from the next database row.
    ASSERT_EQ(db_.AddProfile({0, u"Profile 1", 0, u"", 0}), 1);
    ASSERT_EQ(db_.AddProfile({0, u"Profile 2", 0, u"", 0}), 2);
    ASSERT_EQ(db_.AddProfile({0, u"Profile 4", 0, u"", 0}), 3);
    std::vector<Text> names = Names(model_.Load());
    AddedProfile added = model_.Add(names);
    EXPECT_EQ(added.status, AddStatus::Added);
    EXPECT_EQ(added.name, u"Profile 3");
    EXPECT_EQ(added.id, 4);
    EXPECT_EQ(db_.GetActiveProfile(), 4) << "the new profile's keys go to the keyboard";

    names.push_back(added.name);
    // Pads the list with unique names up to one short of kMaxProfiles. The database holds only
    // five rows here, so the limit is judged from the names passed in.
    while (names.size() < kMaxProfiles - 1)
        names.push_back(u"x" + AsciiToText(std::to_string(names.size())));
    added = model_.Add(names);
    EXPECT_EQ(added.status, AddStatus::Added) << "the 200th profile";
    names.push_back(added.name);
    const int before = Count("SELECT count(*) FROM t_profile_data");
    added = model_.Add(names);
    EXPECT_EQ(added.status, AddStatus::TooMany);
    // A refused add writes no row.
    EXPECT_EQ(Count("SELECT count(*) FROM t_profile_data"), before);
}

TEST_F(ProfileModelTest, DeleteNeedsTwoProfilesASelectionAndAKeyboard)
{
    // Arguments as the cases show: profile count, selected index and whether a keyboard is
    // present. For example, (2, 2, true) fails because index 2 is past the end of two items.
    EXPECT_FALSE(ProfileModel::CanDelete(1, 0, true));
    EXPECT_FALSE(ProfileModel::CanDelete(2, -1, true));
    EXPECT_FALSE(ProfileModel::CanDelete(2, 2, true));
    EXPECT_FALSE(ProfileModel::CanDelete(2, 1, false));
    EXPECT_TRUE(ProfileModel::CanDelete(2, 1, true));

    // The item before the deleted one is chosen when there is one. Index 0 keeps 0, unless the
    // second argument is 0, which gives -1 for no selection.
    EXPECT_EQ(ProfileModel::SelectionAfterDelete(2, 4), 1);
    EXPECT_EQ(ProfileModel::SelectionAfterDelete(0, 2), 0) << "the new first item after the first went";
    EXPECT_EQ(ProfileModel::SelectionAfterDelete(4, 4), 3);
    EXPECT_EQ(ProfileModel::SelectionAfterDelete(0, 0), -1);

    model_.Load();
    EXPECT_TRUE(model_.Delete(2));
    EXPECT_EQ(Count("SELECT count(*) FROM t_profile_data WHERE profile = 2"), 0);
}

TEST_F(ProfileModelTest, RenameRefusesForbiddenWordsAndEmptyNamesAndShowsTheStoredName)
{
    model_.Load();
    struct Case {
        const char16_t* text;
        RenameStatus status;
        const char16_t* shown;
    };
    const Text longName(300, u'n');
    // The cases run in order against profile 2, so a refused rename shows whatever the previous
    // case stored: the last one shows longName. "Profile 1" is accepted even though profile 1
    // already has that name.
    const Case cases[] = {
        {u"Game WTF", RenameStatus::ForbiddenWord, u"Profile 2"},
        {u"", RenameStatus::Empty, u"Profile 2"},
        {u"Work \"<&>\" \U0001F3AE", RenameStatus::Renamed, u"Work \"<&>\" \U0001F3AE"},
        {u"Profile 2", RenameStatus::Renamed, u"Profile 2"},
        {u"Profile 1", RenameStatus::Renamed, u"Profile 1"},
        {longName.c_str(), RenameStatus::Renamed, longName.c_str()},
        {u"我的傻逼键盘", RenameStatus::ForbiddenWord, longName.c_str()},
    };
    for (const Case& c : cases) {
        const RenamedProfile renamed = model_.Rename(2, c.text);
        EXPECT_EQ(renamed.status, c.status) << TextToUtf8(c.text);
        EXPECT_EQ(renamed.shown, c.shown) << TextToUtf8(c.text);
        Text stored;
        ASSERT_TRUE(db_.GetProfileName(2, stored));
        // The database must match what is shown, so refused renames leave the row unchanged.
        EXPECT_EQ(stored, c.shown);
    }
}

TEST_F(ProfileModelTest, AFailingDatabaseAddsNothingAndRenamesNothing)
{
    model_.Load();
    // Closed after Load, so the model still knows the profiles but every database call fails.
    db_.CloseDatabase();
    const std::vector<Text> names{u"Profile 1"};
    EXPECT_EQ(model_.Add(names).status, AddStatus::Failed);
    const RenamedProfile renamed = model_.Rename(2, u"New");
    EXPECT_EQ(renamed.status, RenameStatus::Failed);
    EXPECT_NE(renamed.shown, u"New") << "the list never shows a name that was not stored";
    EXPECT_FALSE(model_.Delete(1));
    // A closed database loads as an empty list, not as new defaults.
    EXPECT_TRUE(model_.Load().items.empty());
}

TEST_F(ProfileModelTest, ResetKeysClearsEveryLayerOfThatProfileOnly)
{
    model_.Load();
    // Two rows for profile 1 that differ only in the third field, and one row for profile 2 that
    // must survive the reset.
    ASSERT_GT(db_.SaveKeyAction({0, 1, 0, 4, 0, u"", 2, 5, 0, 0, u""}), 0);
    ASSERT_GT(db_.SaveKeyAction({0, 1, 1, 4, 0, u"", 2, 5, 0, 0, u""}), 0);
    ASSERT_GT(db_.SaveKeyAction({0, 2, 0, 4, 0, u"", 2, 5, 0, 0, u""}), 0);
    model_.ResetKeys(1);
    EXPECT_EQ(Count("SELECT count(*) FROM t_key_macro_data WHERE profile = 1"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM t_key_macro_data WHERE profile = 2"), 1);
}

} // namespace
