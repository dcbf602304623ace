/*
 * Tests the profile store's row operations, each on a fresh store: profiles and the one active
 * profile, the default settings rows, key assignments and how a save replaces a key's row, and
 * macros with their steps. It also covers light modes with one active row in the whole table,
 * per-slot key colours, text outside ASCII, and the one-byte ids of PC-side actions. Several tests
 * add triggers that abort a statement, to show that a failed step leaves the earlier rows in
 * place. Count runs a raw query through the store's own connection.
 */
#include "ScratchFolder.h"
#include "base/Numbers.h"
#include "store/ProfileDatabase.h"
#include "store/SQLiteStatement.h"

#include <gtest/gtest.h>
#include <functional>
#include <sqlite3.h>

namespace {

// Two profiles, and key 4 (A) of profile 1, layer 0, bound to macro 1.
class ProfileDb : public testing::Test {
protected:
    void SetUp() override
    {
        // The asserts here also pin the ids: on an empty store the first rows get ids 1 and 2,
        // which the tests below use as literals.
        ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), u"ORVA 87_V1"));
        ASSERT_EQ(db_.AddProfile({0, u"Profile 1", 0, u"", 0}), 1);
        ASSERT_EQ(db_.AddProfile({0, u"Profile 2", 0, u"", 0}), 2);
        ASSERT_EQ(db_.AddMacro(u"Macro"), 1);
        ASSERT_EQ(db_.SaveKeyAction(Bound(1, 0, 4, 1)), 1);
    }

    static KeyAction Bound(int profile, int layer, int key, int macro)
    {
        // Fields follow KeyAction's order as the tests read it back; macro_type 3 with the macro's
        // id in macro_value is the kind of row DeleteMacro removes.
        return {0, profile, layer, key, 0, u"A", 3, macro, 0, 0, u"Macro"};
    }

    // Returns -1 when the query cannot be prepared or gives no row, so a failure cannot pass for a
    // count of 0.
    int Count(const std::string& sql)
    {
        SQLiteStatement s;
        if (db_.Prepare(s, sql.c_str()) != SQLITE_OK || s.Step() != SQLITE_ROW)
            return -1;
        return s.ColumnInt(0);
    }

    ScratchFolder folder_;
    ProfileDatabase db_;
};

TEST_F(ProfileDb, ProfilesAreAddedListedRenamedAndDeleted)
{
    // The status 1 and type 9 passed in are not stored; the listing shows 0 for both.
    EXPECT_EQ(db_.AddProfile({0, u"Third", 1, u"app.exe", 9}), 3);
    std::vector<ProfileInfo> list(5);
    ASSERT_EQ(db_.ListProfiles(list), 3);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].name, u"Third");
    EXPECT_EQ(list[2].app, u"app.exe");
    EXPECT_EQ(list[2].status, 0) << "new profiles start inactive";
    EXPECT_EQ(list[2].type, 0);

    EXPECT_TRUE(db_.RenameProfile(2, u"Work"));
    Text name = u"stale";
    EXPECT_TRUE(db_.GetProfileName(2, name));
    EXPECT_EQ(name, u"Work");
    EXPECT_TRUE(db_.DeleteProfile(2));
    // Looking up a deleted profile fails and clears the name rather than leaving the old one.
    EXPECT_FALSE(db_.GetProfileName(2, name));
    EXPECT_EQ(name, u"");
    EXPECT_EQ(db_.AddProfile({0, u"Fourth", 0, u"", 0}), 4) << "ids are not reused";
}

TEST_F(ProfileDb, OneActiveProfileAtATime)
{
    // No profile is active at first, and 0 stands for none.
    EXPECT_EQ(db_.GetActiveProfile(), 0);
    EXPECT_TRUE(db_.SetActiveProfile(1));
    EXPECT_TRUE(db_.SetActiveProfile(2));
    EXPECT_EQ(db_.GetActiveProfile(), 2);
    // Activating profile 2 must have cleared profile 1, leaving one row with status 1.
    EXPECT_EQ(Count("SELECT count(*) FROM t_profile_data WHERE status = 1"), 1);
}

TEST_F(ProfileDb, DefaultSettingsRowsOfProfileOne)
{
    db_.SeedDefaultSettings();
    SQLiteStatement s;
    ASSERT_EQ(db_.Prepare(s, "SELECT profile, key, value FROM t_configdata ORDER BY config_id"), SQLITE_OK);
    std::string rows;
    while (s.Step() == SQLITE_ROW)
        rows += std::to_string(s.ColumnInt(0)) + ":" + s.ColumnText(1) + "=" + s.ColumnText(2) + " ";
    // All eleven rows go to profile 1, and ORDER BY config_id shows they are inserted in this
    // fixed order.
    EXPECT_EQ(rows, "1:version=1.0.1 1:keyboard_layout=1 1:fn_layer=0 1:lightmode=1 1:sleep_light=1 "
                    "1:userlight=0 1:customlight_run=0 1:gamemode=0 1:disable_alttab=0 1:disable_altf4=0 "
                    "1:disable_win=0 ");
}

// One SaveKeyAction call on top of the row SetUp saved for key 4 on layer 0, with the result and
// the rows it should leave behind.
struct SaveCase {
    const char* name;
    KeyAction action;
    int result;              // expected SaveKeyAction result
    int layerZeroRows;       // rows of key 4 on layer 0 afterwards
    int storedMacroValue2;   // macro_value2 of that row, when there is one
    friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class SaveKeyActionCase : public ProfileDb, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveKeyActionCase, ReplacesTheKeysRow)
{
    const SaveCase& c = GetParam();
    EXPECT_EQ(db_.SaveKeyAction(c.action), c.result);
    EXPECT_EQ(Count("SELECT count(*) FROM t_key_macro_data WHERE profile = 1 AND fn_layer = 0 AND key_code = 4"),
        c.layerZeroRows);
    // No case may leave a row with key_code 0.
    EXPECT_EQ(Count("SELECT count(*) FROM t_key_macro_data WHERE key_code = 0"), 0);
    KeyAction stored;
    EXPECT_EQ(db_.GetKeyAction(1, 0, 4, stored), c.layerZeroRows == 1);
    if (c.layerZeroRows == 1) {
        EXPECT_EQ(stored.macro_value2, c.storedMacroValue2);
    }
}

// Key code 0 saves nothing and keeps SetUp's row; both macro values 0 remove the key's row and
// return 0; a value in macro_value2 alone is stored; saving the same key again replaces row 1 with
// new id 2; a save on layer 1 gets id 2 and leaves layer 0's row alone.
INSTANTIATE_TEST_SUITE_P(Cases, SaveKeyActionCase, testing::Values(
    SaveCase{"key_code_zero_changes_nothing", {0, 1, 0, 0, 0, u"", 3, 1, 0, 0, u""}, 0, 1, 0},
    SaveCase{"both_values_zero_leaves_no_row", {0, 1, 0, 4, 0, u"", 3, 0, 0, 0, u""}, 0, 0, 0},
    SaveCase{"second_value_alone_is_stored", {0, 1, 0, 4, 0, u"", 2, 0, 7, 0, u""}, 2, 1, 7},
    SaveCase{"same_key_again_gets_a_new_id", {0, 1, 0, 4, 0, u"", 3, 1, 0, 0, u""}, 2, 1, 0},
    SaveCase{"other_layer_is_a_row_of_its_own", {0, 1, 1, 4, 0, u"", 3, 1, 0, 0, u""}, 2, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileDb, KeyActionReadsBackEveryField)
{
    // The numbers differ from one another and the texts include CJK and a character beyond the
    // BMP, so a swapped column or a broken surrogate pair would show.
    const KeyAction saved{0, 2, 1, 0x2C, 17, u"Space 空格", 5, 3, 4, 6, u"\U0001F3B9 play"};
    const int id = db_.SaveKeyAction(saved);
    ASSERT_GT(id, 0);
    std::vector<KeyAction> list;
    ASSERT_EQ(db_.ListKeyActions(2, 1, list), 1);
    const KeyAction& a = list[0];
    EXPECT_EQ(a.key_id, id);
    EXPECT_EQ(std::tie(a.profile, a.fn_layer, a.key_code, a.layout_value, a.macro_type, a.macro_value,
                  a.macro_value2, a.macro_value3),
        std::tie(saved.profile, saved.fn_layer, saved.key_code, saved.layout_value, saved.macro_type,
            saved.macro_value, saved.macro_value2, saved.macro_value3));
    EXPECT_EQ(a.layout_desc, saved.layout_desc);
    EXPECT_EQ(a.macro_desc, saved.macro_desc);
    // The row is listed only for its own layer.
    EXPECT_EQ(db_.ListKeyActions(2, 0, list), 0);
}

TEST_F(ProfileDb, FailedInsertKeepsTheKeysOldAssignment)
{
    // The trigger aborts every insert; the save must fail and leave key 4's old row, id 1 bound to
    // macro 1, in place, so the replacement is all or nothing.
    ASSERT_EQ(db_.Execute("CREATE TRIGGER refuse BEFORE INSERT ON t_key_macro_data BEGIN SELECT RAISE(ABORT, 'full'); END"),
        SQLITE_OK);
    EXPECT_EQ(db_.SaveKeyAction(Bound(1, 0, 4, 9)), 0);
    KeyAction kept;
    ASSERT_TRUE(db_.GetKeyAction(1, 0, 4, kept));
    EXPECT_EQ(kept.macro_value, 1);
    EXPECT_EQ(kept.key_id, 1);
}

TEST_F(ProfileDb, DeleteMacroRemovesItsStepsAndKeysInEveryProfile)
{
    ASSERT_EQ(db_.AddMacro(u"Other"), 2);
    ASSERT_GT(db_.SaveKeyAction(Bound(2, 1, 5, 1)), 0);
    ASSERT_GT(db_.SaveKeyAction(Bound(2, 0, 6, 2)), 0);
    // Same macro_value 1 but macro_type 2, so this row must survive the delete.
    ASSERT_GT(db_.SaveKeyAction({0, 1, 0, 7, 0, u"", 2, 1, 0, 0, u""}), 0) << "value 1 of another kind";
    db_.AddMacroRecords({{0, 1, 2, 0, 4, 10, u""}, {0, 2, 2, 0, 5, 10, u""}});

    EXPECT_TRUE(db_.DeleteMacro(1));
    MacroInfo info;
    EXPECT_FALSE(db_.GetMacro(1, info));
    EXPECT_EQ(Count("SELECT count(*) FROM t_key_macro_data WHERE macro_type = 3 AND macro_value = 1"), 0);
    // Left after the delete: key 7's row of type 2 and profile 2's key bound to macro 2.
    EXPECT_EQ(Count("SELECT count(*) FROM t_key_macro_data"), 2);
    std::vector<MacroRecord> records;
    EXPECT_EQ(db_.ListMacroRecords(1, records), 0);
    EXPECT_EQ(db_.ListMacroRecords(2, records), 1);
}

TEST_F(ProfileDb, FailedDeleteMacroRemovesNothing)
{
    db_.AddMacroRecords({{0, 1, 2, 0, 4, 10, u""}});
    // Aborting any delete of a key row makes DeleteMacro fail; the macro and its step must then
    // remain, so removing the macro, its steps and its keys succeeds or fails as one.
    ASSERT_EQ(db_.Execute("CREATE TRIGGER refuse BEFORE DELETE ON t_key_macro_data BEGIN SELECT RAISE(ABORT, 'no'); END"),
        SQLITE_OK);
    EXPECT_FALSE(db_.DeleteMacro(1));
    MacroInfo info;
    EXPECT_TRUE(db_.GetMacro(1, info));
    EXPECT_EQ(db_.CountMacroRecords(1), 1);
}

// Another program reading the file (a second instance, a backup, the sqlite3
// tool) keeps its read lock, so a writer's commit is refused. The writer must
// report the failure, keep nothing of it, and leave the connection usable.
TEST_F(ProfileDb, WritersWhoseCommitIsRefusedStoreNothing)
{
    // A step written before the reader starts, so the count stays 1 while later writes are
    // refused.
    db_.AddMacroRecords({{0, 1, 2, 0, 4, 10, u""}});
    std::vector<KeyLight> slot;
    for (int key = 4; key < 4 + 87; ++key)
        slot.push_back({0, 1, 128, key, 0xFF});

    SQLiteDB reader;
    SQLiteStatement hold;
    // A second, read-only connection keeps a read transaction open by stepping a query and not
    // finishing it.
    ASSERT_TRUE(reader.Open(db_.FilePath().c_str(), {}, SQLITE_OPEN_READONLY));
    ASSERT_EQ(reader.Execute("BEGIN"), SQLITE_OK);
    ASSERT_EQ(reader.Prepare(hold, "SELECT count(*) FROM t_macro_data"), SQLITE_OK);
    ASSERT_EQ(hold.Step(), SQLITE_ROW);

    std::vector<KeyLight> lights;
    // While the read is held, each write below must fail and leave nothing: no key colours, no
    // second step, key 4 still bound to macro 1, and macro 1 still present.
    EXPECT_EQ(db_.AddKeyLights(slot), 0);
    EXPECT_EQ(db_.ListKeyLights(128, lights), 0);
    db_.AddMacroRecords({{0, 1, 3, 1, 4, 10, u""}});
    EXPECT_EQ(db_.CountMacroRecords(1), 1);
    EXPECT_EQ(db_.SaveKeyAction(Bound(1, 0, 4, 9)), 0);
    KeyAction kept;
    ASSERT_TRUE(db_.GetKeyAction(1, 0, 4, kept));
    EXPECT_EQ(kept.macro_value, 1);
    EXPECT_FALSE(db_.DeleteMacro(1));
    MacroInfo macro;
    EXPECT_TRUE(db_.GetMacro(1, macro));
    EXPECT_TRUE(db_.GetKeyAction(1, 0, 4, kept));

    // Finishing the statement and the transaction releases the read, after which the same
    // connection writes all 87 rows and a fresh open still sees them.
    hold.Finalize();
    ASSERT_EQ(reader.Execute("END"), SQLITE_OK);
    EXPECT_EQ(db_.AddKeyLights(slot), 87);
    db_.CloseDatabase();
    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), u"ORVA 87_V1"));
    EXPECT_EQ(db_.ListKeyLights(128, lights), 87) << "the later write reached the file";
}

TEST_F(ProfileDb, MacroDefaultsFullInsertAndSettings)
{
    MacroInfo info;
    ASSERT_TRUE(db_.GetMacro(1, info));
    // AddMacro's defaults: play once, delay type 1, no delay and no links.
    EXPECT_EQ(std::make_tuple(info.macro_id, info.play_times, info.delay_type, info.delay_time, info.link_count),
        std::make_tuple(1, 1, 1, 0, 0));

    const int id = db_.AddMacroFull({0, u"Full", 2, 5, 0, 30});
    ASSERT_EQ(id, 2);
    // The third field, link_count, is 99 in the update but stays 2, and the name is ignored too;
    // only play_times, delay_type and delay_time change, to 7, 1 and 45.
    EXPECT_TRUE(db_.UpdateMacroSettings({id, u"ignored", 99, 7, 1, 45}));
    EXPECT_TRUE(db_.RenameMacro(id, u"Renamed"));
    std::vector<MacroInfo> list;
    ASSERT_EQ(db_.ListMacros(list), 2);
    const MacroInfo& m = list[1];
    EXPECT_EQ(m.name, u"Renamed");
    EXPECT_EQ(std::make_tuple(m.link_count, m.play_times, m.delay_type, m.delay_time), std::make_tuple(2, 7, 1, 45));
    int playTimes = 0;
    EXPECT_TRUE(db_.GetMacroPlayTimes(id, playTimes));
    EXPECT_EQ(playTimes, 7);
}

TEST_F(ProfileDb, MacroStepsComeBackByIndexAndTypeOneIsNotCounted)
{
    // Written out of index order on purpose; types 2, 3, 1, 0.
    db_.AddMacroRecords({{0, 1, 2, 1, 0x41, 20, u"A down"}, {0, 1, 3, 0, 0x41, 10, u"A up"}});
    EXPECT_GT(db_.AddMacroRecord({0, 1, 1, 3, 0, 50, u"wait"}), 0);
    EXPECT_GT(db_.AddMacroRecord({0, 1, 0, 2, 0x10, 5, u"Shift ⇧"}), 0);
    std::vector<MacroRecord> list;
    // Steps come back ordered by record_index 0 to 3, not in the order they were written.
    ASSERT_EQ(db_.ListMacroRecords(1, list), 4);
    EXPECT_EQ(list[0].desc, u"A up");
    EXPECT_EQ(list[1].desc, u"A down");
    EXPECT_EQ(std::make_tuple(list[1].macro_id, list[1].type, list[1].record_index, list[1].value, list[1].delay_time),
        std::make_tuple(1, 2, 1, 0x41, 20));
    EXPECT_EQ(list[2].desc, u"Shift ⇧");
    EXPECT_EQ(list[3].desc, u"wait");
    // Four steps are stored, but the type 1 step is left out of the count.
    EXPECT_EQ(db_.CountMacroRecords(1), 3);
    EXPECT_TRUE(db_.DeleteMacroRecords(1));
    EXPECT_EQ(db_.CountMacroRecords(1), 0);
}

TEST_F(ProfileDb, KeyOtherDataKeepsOutputsWhenTheIdIsMissing)
{
    const int id = db_.AddKeyOtherData(u"Browser", u"https://example.org/ü", 6);
    ASSERT_GT(id, 0);
    Text description, parameter;
    int type = 0;
    EXPECT_TRUE(db_.GetKeyOtherData(id, description, parameter, type));
    EXPECT_EQ(std::tie(description, parameter), std::make_tuple(Text(u"Browser"), Text(u"https://example.org/ü")));
    EXPECT_EQ(type, 6);
    Text d2 = u"keep", p2 = u"keep";
    int t2 = 42;
    // An id with no row still returns true and leaves every output as it was.
    EXPECT_TRUE(db_.GetKeyOtherData(id + 1, d2, p2, t2));
    EXPECT_EQ(std::tie(d2, p2, t2), std::make_tuple(Text(u"keep"), Text(u"keep"), 42));
}

LightSetting Mode(int profile, int mode)
{
    // The setting starts with status 0, so no row is active until SetActiveLightMode.
    return {0, profile, u"Wave 波浪", mode, 4, 3, 1, 1, 2, 0xFF8000, 0, 0, 0};
}

TEST_F(ProfileDb, OneActiveLightModeInTheWholeTable)
{
    for (int profile : {1, 2})
        for (int mode : {1, 5})
            ASSERT_GT(db_.AddLightSetting(Mode(profile, mode)), 0);
    EXPECT_EQ(db_.CountLightSettings(1), 2);
    EXPECT_EQ(db_.CountLightSettings(3), 0);
    EXPECT_TRUE(db_.SetActiveLightMode(1, 1));
    EXPECT_TRUE(db_.SetActiveLightMode(2, 5));
    // Activating profile 2's mode 5 cleared profile 1's mode 1, so one row in the whole table has
    // status 1 and profile 1 reads back 0.
    EXPECT_EQ(Count("SELECT count(*) FROM t_light_data WHERE status = 1"), 1);
    EXPECT_EQ(db_.GetActiveLightMode(2), 5);
    EXPECT_EQ(db_.GetActiveLightMode(1), 0);
}

// Making a row active clears every other one first; when the row cannot be
// set, the one that was active stays so rather than none at all.
TEST_F(ProfileDb, FailedActivationKeepsTheActiveRows)
{
    ASSERT_GT(db_.AddLightSetting(Mode(1, 1)), 0);
    ASSERT_GT(db_.AddLightSetting(Mode(2, 5)), 0);
    ASSERT_TRUE(db_.SetActiveProfile(1));
    ASSERT_TRUE(db_.SetActiveLightMode(1, 1));
    for (const char* table : {"t_profile_data", "t_light_data"}) {
        // Each trigger aborts an update that sets status to 1, so clearing the old active row
        // would go through while setting the new one fails.
        ASSERT_EQ(db_.Execute((std::string("CREATE TRIGGER refuse_") + table + " BEFORE UPDATE ON " + table +
                                  " WHEN NEW.status = 1 BEGIN SELECT RAISE(ABORT, 'full'); END").c_str()),
            SQLITE_OK);
    }
    EXPECT_FALSE(db_.SetActiveProfile(2));
    EXPECT_FALSE(db_.SetActiveLightMode(2, 5));
    EXPECT_EQ(db_.GetActiveProfile(), 1);
    EXPECT_EQ(db_.GetActiveLightMode(1), 1);
}

TEST_F(ProfileDb, UpdateLightSettingWritesTheEffectFieldsOnly)
{
    const int id = db_.AddLightSetting(Mode(1, 5));
    EXPECT_TRUE(db_.SetActiveLightMode(1, 5));
    // The light_id 77, profile 9, name and mode 9 passed in are not written; the row is found by
    // profile 1 and mode 5, its status stays 1, and only the eight effect fields change.
    EXPECT_TRUE(db_.UpdateLightSetting(1, 5, {77, 9, u"other", 9, 1, 2, 3, 4, 5, 6, 7, 8, 0}));
    LightSetting s;
    ASSERT_TRUE(db_.GetLightSetting(1, 5, s));
    EXPECT_EQ(std::make_tuple(s.light_id, s.profile, s.name, s.mode, s.status),
        std::make_tuple(id, 1, Text(u"Wave 波浪"), 5, 1));
    EXPECT_EQ(std::make_tuple(s.brightness, s.speed, s.direction, s.colorful, s.colorindex, s.color_value,
                  s.config_func, s.reserved),
        std::make_tuple(1, 2, 3, 4, 5, 6, 7, 8));
    std::vector<LightSetting> list;
    EXPECT_EQ(db_.ListLightSettings(1, list), 1);
    EXPECT_FALSE(db_.GetLightSetting(1, 6, s));
}

TEST_F(ProfileDb, CustomSlotColoursAreReplacedPerSlot)
{
    std::vector<KeyLight> slot0, slot1;
    for (int key = 4; key < 4 + 87; ++key) {
        // key * 0x010101 repeats the key number in each of three bytes, so the third row's colour
        // shows which key it belongs to.
        slot0.push_back({0, 1, 128, key, key * 0x010101});
        slot1.push_back({0, 1, 129, key, 0xFF});
    }
    EXPECT_EQ(db_.AddKeyLights(slot0), 87);
    EXPECT_EQ(db_.AddKeyLights(slot1), 87);
    // Deleting slot 128 leaves slot 129's 87 rows, and three new rows then take the place of slot
    // 128's 87.
    EXPECT_TRUE(db_.DeleteKeyLights(128));
    slot0.resize(3);
    EXPECT_EQ(db_.AddKeyLights(slot0), 3);
    std::vector<KeyLight> list;
    ASSERT_EQ(db_.ListKeyLights(128, list), 3);
    EXPECT_EQ(std::make_tuple(list[2].profile, list[2].light_id, list[2].key_code, list[2].key_rgb),
        std::make_tuple(1, 128, 6, 6 * 0x010101));
    EXPECT_EQ(db_.ListKeyLights(129, list), 87);
    // An empty list adds nothing and returns 0.
    EXPECT_EQ(db_.AddKeyLights({}), 0);
}

TEST_F(ProfileDb, TextsOutsideAsciiAndTheBmpSurviveEveryTextColumn)
{
    // Mixes accented Latin letters, CJK and two emoji beyond the BMP, which need surrogate pairs
    // in UTF-16 and four bytes each in UTF-8.
    const Text t = u"Ünïcødé 配置 🎹😀 end";
    const int profile = db_.AddProfile({0, t, 0, t, 0});
    Text name;
    ASSERT_TRUE(db_.GetProfileName(profile, name));
    EXPECT_EQ(name, t);
    std::vector<ProfileInfo> profiles;
    db_.ListProfiles(profiles);
    EXPECT_EQ(profiles.back().app, t);

    const int macro = db_.AddMacro(t);
    MacroInfo info;
    ASSERT_TRUE(db_.GetMacro(macro, info));
    EXPECT_EQ(info.name, t);
    db_.AddMacroRecords({{0, macro, 2, 0, 1, 1, t}});
    std::vector<MacroRecord> records;
    ASSERT_EQ(db_.ListMacroRecords(macro, records), 1);
    EXPECT_EQ(records[0].desc, t);

    LightSetting light = Mode(profile, 1);
    light.name = t;
    db_.AddLightSetting(light);
    ASSERT_TRUE(db_.GetLightSetting(profile, 1, light));
    EXPECT_EQ(light.name, t);

    // The text a "paste text" key types is whatever the user wrote.
    const int other = db_.AddKeyOtherData(t, t, 3);
    Text description, parameter;
    int type = 0;
    db_.GetKeyOtherData(other, description, parameter, type);
    EXPECT_EQ(std::tie(description, parameter), std::tie(t, t));

    SQLiteStatement raw;
    // Macro 2 is the one added above, since SetUp's macro has id 1.
    ASSERT_EQ(db_.Prepare(raw, "SELECT name FROM t_macro_data WHERE macro_id = 2"), SQLITE_OK);
    ASSERT_EQ(raw.Step(), SQLITE_ROW);
    EXPECT_EQ(std::string(raw.ColumnText(0)), TextToUtf8(t)) << "stored as UTF-8";
}

KeyAction OtherKey(int profile, int key, int kind)
{
    // A key of the given kind with no value yet; SaveOtherKeyAction fills in the other-data id, as
    // the checks below read it back from macro_value.
    return {0, profile, 0, key, 0, u"K", kind, 0, 0, 0, u""};
}

// The keyboard reports a PC-side action by a one-byte id: rows are shared by
// identical actions, freed rows are reused, and a 256th action is refused.
TEST_F(ProfileDb, PcSideActionIdsStayWithinOneByte)
{
    struct Case {
        const char* name;
        std::function<void(ProfileDatabase&)> before;
        KeyAction request;
        Text description;
        OtherKeySave::Outcome outcome;
        int id; // the other-data id the key ends up with, 0 for none
    };
    // Builds a setup step that stores distinct kind-8 actions, each with its own path, on keys
    // 1..rows of one profile, so each takes an id of its own.
    const auto fill = [](int rows, int profile) {
        return [rows, profile](ProfileDatabase& d) {
            for (int key = 1; key <= rows; ++key)
                ASSERT_EQ(d.SaveOtherKeyAction(OtherKey(profile, key, 8), u"/bin/p" + IntToText(key), u"").outcome,
                    OtherKeySave::Stored);
        };
    };
    const Case cases[] = {
        {"identical action on another key shares the row",
            [](ProfileDatabase& d) { d.SaveOtherKeyAction(OtherKey(1, 10, 9), u"example.org", u""); },
            OtherKey(2, 11, 9), u"example.org", OtherKeySave::Stored, 1},
        {"same text of another kind is another action",
            [](ProfileDatabase& d) { d.SaveOtherKeyAction(OtherKey(1, 10, 9), u"hello", u""); },
            OtherKey(1, 11, 10), u"hello", OtherKeySave::Stored, 2},
        {"the key's own previous action is freed for its new one",
            [](ProfileDatabase& d) {
                // Key 10's old action takes id 1 and key 11's takes id 2; saving key 10 again
                // frees id 1 for its new action.
                d.SaveOtherKeyAction(OtherKey(1, 10, 9), u"old.example", u"");
                d.SaveOtherKeyAction(OtherKey(1, 11, 9), u"kept.example", u"");
            },
            OtherKey(1, 10, 9), u"new.example", OtherKeySave::Stored, 1},
        {"a row no key refers to is reused",
            [](ProfileDatabase& d) { d.AddKeyOtherData(u"orphan", u"", 8); },
            OtherKey(1, 10, 8), u"/bin/true", OtherKeySave::Stored, 1},
        {"255 referenced rows across profiles refuse the next",
            [fill](ProfileDatabase& d) {
                // 200 actions in profile 1 and 55 of kind 10 in profile 2 put 255 ids in use.
                fill(200, 1)(d);
                for (int key = 1; key <= 55; ++key)
                    d.SaveOtherKeyAction(OtherKey(2, key, 10), u"t" + IntToText(key), u"");
            },
            OtherKey(1, 250, 8), u"/bin/one-too-many", OtherKeySave::NoFreeId, 0},
        {"with 255 referenced rows an identical action still fits", fill(255, 1),
            OtherKey(2, 7, 8), u"/bin/p7", OtherKeySave::Stored, 7},
    };
    // Each case runs on its own scratch store, so ids start from 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        ProfileDatabase d;
        ASSERT_TRUE(d.OpenForModel(folder.AsText(), u"m"));
        c.before(d);
        // The row count before the save, compared after a refusal to show that no row was added.
        const int rowsBefore = [&] {
            SQLiteStatement s;
            d.Prepare(s, "SELECT count(*) FROM t_key_otherdata");
            s.Step();
            return s.ColumnInt(0);
        }();
        const OtherKeySave saved = d.SaveOtherKeyAction(c.request, c.description, u"");
        EXPECT_EQ(saved.outcome, c.outcome);
        EXPECT_EQ(saved.other_id, c.id);
        KeyAction stored;
        const bool has = d.GetKeyAction(c.request.profile, 0, c.request.key_code, stored);
        EXPECT_EQ(has, c.id != 0);
        if (c.id == 0) {
            SQLiteStatement s;
            d.Prepare(s, "SELECT count(*) FROM t_key_otherdata");
            s.Step();
            EXPECT_EQ(s.ColumnInt(0), rowsBefore) << "a refused action leaves no row";
            continue;
        }
        EXPECT_EQ(stored.macro_value, c.id);
        Text description, parameter;
        int type = 0;
        // The other-data row the key refers to must hold the requested description, with the key's
        // kind as its type.
        d.GetKeyOtherData(c.id, description, parameter, type);
        EXPECT_EQ(std::tie(description, type), std::tie(c.description, c.request.macro_type));
    }
}

TEST_F(ProfileDb, AssignmentWithAnIdOutsideTheByteIsRefused)
{
    // For this kind, 0 and any value outside 1..255 is refused and no row is made, while 255, the
    // top of the byte, is accepted below.
    for (int id : {0, 256, 300, -1}) {
        KeyAction key = OtherKey(1, 20, 8);
        key.macro_value = id;
        EXPECT_EQ(db_.SaveKeyAction(key), 0) << id;
        KeyAction stored;
        EXPECT_FALSE(db_.GetKeyAction(1, 0, 20, stored)) << id;
    }
    KeyAction key = OtherKey(1, 20, 8);
    key.macro_value = 255;
    EXPECT_GT(db_.SaveKeyAction(key), 0);
}

}
