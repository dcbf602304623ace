/*
 * Tests how the profile store treats its file on disk: the schema it writes as the sqlite3 tool
 * sees it, reopening without writing, deleting the file with its journal, refusing paths that
 * would leave the data folder, and leaving no file behind when creation fails. Table-driven cases
 * spoil or replace the file before opening. They check the open result and that exactly one trace
 * line names the path. They also check that every operation then returns its failure value while a
 * refused file stays byte for byte. FilePermissionsHonoured lets the permission cases hold when
 * the tests run as root.
 */
#include "FilePermissionsHonoured.h"
#include "ScratchFolder.h"
#include "store/ProfileDatabase.h"
#include "store/StatementSteps.h"
#include "base/Trace.h"
#include "store/ProfileSchema.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

namespace fs = std::filesystem;

const Text kModel = u"ORVA 87_V1";

// Truncates and replaces the whole file; nothing reports it if the file cannot be opened for
// writing.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class ProfileDatabaseFile : public testing::Test {
protected:
    // The path OpenForModel is expected to use for kModel; the tests compare FilePath() and the
    // file's bytes against it.
    fs::path DbFile() const { return folder_.Db("ORVA 87_V1_data.db"); }

    ScratchFolder folder_;
    ProfileDatabase db_;
};

// Tables with their columns (name, type, primary key) and the indexes, as the
// sqlite3 tool reports them: this is the stored format other installations
// and older versions read.
constexpr const char* kStoredFormat =
    "t_configdata|config_id|INTEGER|1\n"
    "t_configdata|profile|INTEGER|0\n"
    "t_configdata|key|TEXT|0\n"
    "t_configdata|value|TEXT|0\n"
    "t_key_light_data|keylight_id|INTEGER|1\n"
    "t_key_light_data|profile|INTEGER|0\n"
    "t_key_light_data|light_id|INTEGER|0\n"
    "t_key_light_data|key_code|INTEGER|0\n"
    "t_key_light_data|key_rgb|INTEGER|0\n"
    "t_key_macro_data|key_id|INTEGER|1\n"
    "t_key_macro_data|profile|INTEGER|0\n"
    "t_key_macro_data|fn_layer|INTEGER|0\n"
    "t_key_macro_data|key_code|INTEGER|0\n"
    "t_key_macro_data|layout_value|INTEGER|0\n"
    "t_key_macro_data|layout_desc|TEXT|0\n"
    "t_key_macro_data|macro_type|INTEGER|0\n"
    "t_key_macro_data|macro_value|INTEGER|0\n"
    "t_key_macro_data|macro_value2|INTEGER|0\n"
    "t_key_macro_data|macro_value3|INTEGER|0\n"
    "t_key_macro_data|macro_desc|TEXT|0\n"
    "t_key_otherdata|macro_value|INTEGER|1\n"
    "t_key_otherdata|macro_desc|TEXT|0\n"
    "t_key_otherdata|param|TEXT|0\n"
    "t_key_otherdata|type|INTEGER|0\n"
    "t_light_data|light_id|INTEGER|1\n"
    "t_light_data|profile|INTEGER|0\n"
    "t_light_data|name|TEXT|0\n"
    "t_light_data|mode|INTEGER|0\n"
    "t_light_data|brightness|INTEGER|0\n"
    "t_light_data|speed|INTEGER|0\n"
    "t_light_data|direction|INTEGER|0\n"
    "t_light_data|colorful|INTEGER|0\n"
    "t_light_data|colorindex|INTEGER|0\n"
    "t_light_data|color_value|INTEGER|0\n"
    "t_light_data|config_func|INTEGER|0\n"
    "t_light_data|reserved|INTEGER|0\n"
    "t_light_data|status|INTEGER|0\n"
    "t_macro_data|macro_id|INTEGER|1\n"
    "t_macro_data|play_times|INTEGER|0\n"
    "t_macro_data|delay_type|INTEGER|0\n"
    "t_macro_data|delay_time|INTEGER|0\n"
    "t_macro_data|link_count|INTEGER|0\n"
    "t_macro_data|name|TEXT|0\n"
    "t_macrorecord|record_id|INTEGER|1\n"
    "t_macrorecord|macro_id|INTEGER|0\n"
    "t_macrorecord|type|INTEGER|0\n"
    "t_macrorecord|record_index|INTEGER|0\n"
    "t_macrorecord|desc|TEXT|0\n"
    "t_macrorecord|value|INTEGER|0\n"
    "t_macrorecord|delay_time|INTEGER|0\n"
    "t_profile_data|profile|INTEGER|1\n"
    "t_profile_data|name|TEXT|0\n"
    "t_profile_data|status|INTEGER|0\n"
    "t_profile_data|app|TEXT|0\n"
    "t_profile_data|type|INTEGER|0\n"
    "index|keyindex|t_key_macro_data|key_id\n"
    "index|keylightindex|t_key_light_data|keylight_id\n"
    "index|lightindex|t_light_data|light_id\n"
    "index|macroidindex|t_macro_data|macro_id\n"
    "index|macrorecordindex|t_macrorecord|record_id\n"
    "index|otheridindex|t_key_otherdata|macro_value\n"
    "index|profileindex|t_profile_data|profile\n"
    "table|sqlite_sequence\n";

TEST_F(ProfileDatabaseFile, NewDatabaseShowsTheStoredFormatToTheSqliteTool)
{
    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    EXPECT_TRUE(db_.IsOpenFlagSet());
    EXPECT_EQ(db_.FilePath(), DbFile().string());
    db_.CloseDatabase();
    if (!HaveSqliteTool())
        GTEST_SKIP() << "the sqlite3 tool is not installed";
    // The first query lists every column of each t_ table in column order, the second lists each
    // index with its table and indexed column, and the third lists any other table, here only
    // sqlite_sequence, which SQLite keeps when a table uses AUTOINCREMENT.
    const std::string query =
        "SELECT m.name, p.name, p.type, p.pk FROM sqlite_master m, pragma_table_info(m.name) p "
        "WHERE m.type = 'table' AND m.name LIKE 't\\_%' ESCAPE '\\' ORDER BY m.name, p.cid; "
        "SELECT 'index', m.name, m.tbl_name, i.name FROM sqlite_master m, pragma_index_info(m.name) i "
        "WHERE m.type = 'index' ORDER BY m.name; "
        "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 't\\_%' ESCAPE '\\' AND type = 'table';";
    // The query sits inside double quotes for the shell and the path inside single quotes, so
    // neither may contain its own quote character.
    const CommandOutput out = RunCommand("sqlite3 -readonly '" + DbFile().string() + "' \"" + query + "\"");
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_EQ(out.text, kStoredFormat);
}

TEST_F(ProfileDatabaseFile, ReopeningKeepsContentAndWritesNothing)
{
    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    ASSERT_GT(db_.AddProfile({0, u"Game", 0, u"", 0}), 0);
    EXPECT_TRUE(db_.OpenForModel(folder_.AsText(), kModel)) << "already open";
    db_.CloseDatabase();
    EXPECT_FALSE(db_.IsOpenFlagSet());
    // The file's bytes after the first session; the second session only lists, so afterwards the
    // file must match them exactly.
    const std::string before = ReadFile(DbFile());

    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    std::vector<ProfileInfo> profiles;
    EXPECT_EQ(db_.ListProfiles(profiles), 1);
    db_.CloseDatabase();
    EXPECT_EQ(ReadFile(DbFile()), before);
}

TEST_F(ProfileDatabaseFile, DeleteThenOpenStartsEmpty)
{
    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    ASSERT_GT(db_.AddMacro(u"m"), 0);
    db_.CloseDatabase();
    // A journal left by a crash would be replayed into the new database.
    WriteFile(DbFile().string() + "-journal", "stale");
    db_.DeleteDatabaseFile(folder_.AsText(), kModel);
    EXPECT_FALSE(fs::exists(DbFile()));
    EXPECT_FALSE(fs::exists(DbFile().string() + "-journal"));

    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    std::vector<MacroInfo> macros;
    EXPECT_EQ(db_.ListMacros(macros), 0);
}

// Every operation with its failure value, for a connection that cannot serve.
const std::vector<std::pair<const char*, std::function<bool(ProfileDatabase&)>>>& FailureValues()
{
    // Each lambda returns true when its call gives the failure value, and several also check that
    // an output was cleared (the lists, the profile name) or left as it was (the play times 9);
    // GetKeyOtherData still returns true here, so only its kept type 7 is checked.
    static const std::vector<std::pair<const char*, std::function<bool(ProfileDatabase&)>>> cases = {
        {"AddProfile", [](ProfileDatabase& d) { return d.AddProfile({0, u"p", 0, u"", 0}) == 0; }},
        {"DeleteProfile", [](ProfileDatabase& d) { return !d.DeleteProfile(1); }},
        {"RenameProfile", [](ProfileDatabase& d) { return !d.RenameProfile(1, u"n"); }},
        {"GetProfileName", [](ProfileDatabase& d) { Text n = u"x"; return !d.GetProfileName(1, n) && n.empty(); }},
        {"ListProfiles", [](ProfileDatabase& d) { std::vector<ProfileInfo> l(2); return d.ListProfiles(l) == 0 && l.empty(); }},
        {"SetActiveProfile", [](ProfileDatabase& d) { return !d.SetActiveProfile(1); }},
        {"GetActiveProfile", [](ProfileDatabase& d) { return d.GetActiveProfile() == 0; }},
        {"SaveKeyAction", [](ProfileDatabase& d) { return d.SaveKeyAction({0, 1, 0, 4, 0, u"", 1, 5, 0, 0, u""}) == 0; }},
        {"GetKeyAction", [](ProfileDatabase& d) { KeyAction a; return !d.GetKeyAction(1, 0, 4, a); }},
        {"ListKeyActions", [](ProfileDatabase& d) { std::vector<KeyAction> l(1); return d.ListKeyActions(1, 0, l) == 0 && l.empty(); }},
        {"AddKeyOtherData", [](ProfileDatabase& d) { return d.AddKeyOtherData(u"a", u"b", 1) == 0; }},
        {"GetKeyOtherData", [](ProfileDatabase& d) { Text a, b; int t = 7; return d.GetKeyOtherData(1, a, b, t) && t == 7; }},
        {"CountLightSettings", [](ProfileDatabase& d) { return d.CountLightSettings(1) == 0; }},
        {"AddLightSetting", [](ProfileDatabase& d) { return d.AddLightSetting({}) == 0; }},
        {"UpdateLightSetting", [](ProfileDatabase& d) { return !d.UpdateLightSetting(1, 1, {}); }},
        {"SetActiveLightMode", [](ProfileDatabase& d) { return !d.SetActiveLightMode(1, 1); }},
        {"GetActiveLightMode", [](ProfileDatabase& d) { return d.GetActiveLightMode(1) == 0; }},
        {"GetLightSetting", [](ProfileDatabase& d) { LightSetting s; return !d.GetLightSetting(1, 1, s); }},
        {"ListLightSettings", [](ProfileDatabase& d) { std::vector<LightSetting> l(1); return d.ListLightSettings(1, l) == 0 && l.empty(); }},
        {"AddKeyLights", [](ProfileDatabase& d) { return d.AddKeyLights({{0, 1, 128, 4, 0xFF}}) == 0; }},
        {"DeleteKeyLights", [](ProfileDatabase& d) { return !d.DeleteKeyLights(128); }},
        {"ListKeyLights", [](ProfileDatabase& d) { std::vector<KeyLight> l(1); return d.ListKeyLights(128, l) == 0 && l.empty(); }},
        {"AddMacro", [](ProfileDatabase& d) { return d.AddMacro(u"m") == 0; }},
        {"AddMacroFull", [](ProfileDatabase& d) { return d.AddMacroFull({}) == 0; }},
        {"RenameMacro", [](ProfileDatabase& d) { return !d.RenameMacro(1, u"m"); }},
        {"UpdateMacroSettings", [](ProfileDatabase& d) { return !d.UpdateMacroSettings({}); }},
        {"DeleteMacro", [](ProfileDatabase& d) { return !d.DeleteMacro(1); }},
        {"GetMacroPlayTimes", [](ProfileDatabase& d) { int n = 9; return !d.GetMacroPlayTimes(1, n) && n == 9; }},
        {"GetMacro", [](ProfileDatabase& d) { MacroInfo m; return !d.GetMacro(1, m); }},
        {"ListMacros", [](ProfileDatabase& d) { std::vector<MacroInfo> l(1); return d.ListMacros(l) == 0 && l.empty(); }},
        {"AddMacroRecord", [](ProfileDatabase& d) { return d.AddMacroRecord({}) == 0; }},
        {"DeleteMacroRecords", [](ProfileDatabase& d) { return !d.DeleteMacroRecords(1); }},
        {"ListMacroRecords", [](ProfileDatabase& d) { std::vector<MacroRecord> l(1); return d.ListMacroRecords(1, l) == 0 && l.empty(); }},
        {"CountMacroRecords", [](ProfileDatabase& d) { return d.CountMacroRecords(1) == 0; }},
    };
    return cases;
}

void ExpectEveryOperationFails(ProfileDatabase& db)
{
    for (const auto& [name, fails] : FailureValues())
        EXPECT_TRUE(fails(db)) << name;
    // Calls with no result to check are still made, to show that a closed or refused connection
    // does not crash them.
    db.ClearProfileKeyActions(1);
    db.SeedDefaultSettings();
    db.AddMacroRecords({MacroRecord{}});
}

TEST_F(ProfileDatabaseFile, ClosedConnectionGivesFailureValues)
{
    // Run before any open and again after a close, so a never-opened and a closed connection are
    // both covered.
    ExpectEveryOperationFails(db_);
    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    db_.CloseDatabase();
    ExpectEveryOperationFails(db_);
}

// One way of spoiling the file before opening, and whether OpenForModel is still expected to
// report success; PrintTo lets gtest show the case by its name.
struct BadFileCase {
    const char* name;
    std::function<void(const fs::path& dbFile)> spoil;
    bool opens;
    friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
};

class ProfileDatabaseBadFile : public ProfileDatabaseFile, public testing::WithParamInterface<BadFileCase> {};

TEST_P(ProfileDatabaseBadFile, EveryOperationFailsWithoutCrashing)
{
    // The capabilities are dropped before spoiling, so the read-only-folder case holds even when
    // the tests run as root.
    FilePermissionsHonoured asUser;
    GetParam().spoil(DbFile());
    EXPECT_EQ(db_.OpenForModel(folder_.AsText(), kModel), GetParam().opens);
    ExpectEveryOperationFails(db_);
    db_.CloseDatabase();
}

// Makes a real store at dbFile with 200 profiles that have 200-character names, so the file spans
// more than a small header, then returns its bytes and removes the file so the caller can write a
// spoiled copy; the folder passed is dbFile's grandparent, the folder OpenForModel is given.
std::string ValidDatabaseBytes(const fs::path& dbFile)
{
    ProfileDatabase db;
    const Text folder = Utf8ToText(dbFile.parent_path().parent_path().string());
    db.OpenForModel(folder, kModel);
    for (int i = 0; i < 200; ++i)
        db.AddProfile({0, Text(200, u'x'), 0, u"", 0});
    db.CloseDatabase();
    std::string bytes = ReadFile(dbFile);
    fs::remove(dbFile);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileDatabaseBadFile, testing::Values(
    BadFileCase{"not_a_database", [](const fs::path& f) { WriteFile(f, std::string(4096, 'z')); }, false},
    BadFileCase{"truncated", [](const fs::path& f) {
        // A 100-byte prefix keeps the database header and nothing after it.
        const std::string bytes = ValidDatabaseBytes(f);
        WriteFile(f, bytes.substr(0, 100));
    }, false},
    BadFileCase{"folder_missing", [](const fs::path& f) { fs::remove_all(f.parent_path()); }, false},
    BadFileCase{"path_is_a_folder", [](const fs::path& f) { fs::create_directory(f); }, false},
    BadFileCase{"folder_read_only", [](const fs::path& f) {
        // The file does not exist yet and the folder no longer allows creating entries, so the
        // open must fail.
        fs::permissions(f.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileDatabaseFile, ReadOnlyFileStillReadsButRefusesWrites)
{
    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    const int profile = db_.AddProfile({0, u"Work", 0, u"", 0});
    const int macro = db_.AddMacro(u"m");
    ASSERT_EQ(db_.SaveKeyAction({0, profile, 0, 4, 0, u"", 3, macro, 0, 0, u""}), 1);
    db_.CloseDatabase();
    const std::string before = ReadFile(DbFile());
    // Both the file and its folder lose write rights, so neither the file nor a journal beside it
    // can be written.
    fs::permissions(DbFile(), fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(DbFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    FilePermissionsHonoured asUser;
    // Opening for append is the probe: it succeeds only when write rights are ignored, and it
    // writes nothing.
    if (std::ofstream(DbFile(), std::ios::app))
        GTEST_SKIP() << "running with rights that ignore file permissions";

    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    Text name;
    EXPECT_TRUE(db_.GetProfileName(profile, name));
    EXPECT_EQ(name, u"Work");
    // Each write must report failure without changing the file, while the assignment saved earlier
    // stays readable below.
    EXPECT_EQ(db_.AddProfile({0, u"x", 0, u"", 0}), 0);
    EXPECT_FALSE(db_.RenameProfile(profile, u"y"));
    EXPECT_EQ(db_.SaveKeyAction({0, profile, 0, 4, 0, u"", 3, macro, 0, 0, u""}), 0);
    EXPECT_EQ(db_.AddKeyLights({{0, profile, 128, 4, 0xFF}}), 0);
    EXPECT_FALSE(db_.DeleteMacro(macro));
    KeyAction kept;
    EXPECT_TRUE(db_.GetKeyAction(profile, 0, 4, kept));
    db_.CloseDatabase();
    EXPECT_EQ(ReadFile(DbFile()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(DbFile().parent_path()), fs::directory_iterator()), 1)
        << "no journal or other file beside the database";
}

TEST_F(ProfileDatabaseFile, FolderOrModelNameThatWouldLeaveTheDataFolderIsRefused)
{
    // An empty folder, a model name with parent steps and a name with an embedded NUL are each
    // refused before any file is made; the two checks after look where such names would have led.
    EXPECT_FALSE(db_.OpenForModel(u"", kModel));
    EXPECT_FALSE(db_.OpenForModel(folder_.AsText(), u"../../escape"));
    EXPECT_FALSE(db_.OpenForModel(folder_.AsText(), Text(u"a\0b", 3)));
    EXPECT_FALSE(db_.IsOpenFlagSet());
    EXPECT_FALSE(fs::exists(folder_.Path().parent_path() / "escape_data.db"));
    EXPECT_FALSE(fs::exists(fs::path("db") / "_data.db"));

    // A folder without a trailing separator joins the same way.
    ASSERT_TRUE(db_.OpenForModel(Utf8ToText(folder_.Path().string()), kModel));
    EXPECT_TRUE(fs::exists(DbFile()));
}

TEST_F(ProfileDatabaseFile, CreationThatFailsLeavesNoHalfMadeFile)
{
    // A full disk: the file can be made but no page of it written.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // A file-size limit of 512 bytes lets the file be created but not filled, and ignoring SIGXFSZ
    // makes the oversized write fail with an error instead of ending the process; both are put
    // back straight after the open.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool opened = db_.OpenForModel(folder_.AsText(), kModel);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(opened);
    EXPECT_FALSE(db_.IsOpen());
    // The failed creation removes the file it made, so the next open does not meet a half-made
    // file.
    EXPECT_FALSE(fs::exists(DbFile()));
    // The next start creates the whole schema.
    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    EXPECT_GT(db_.AddProfile({0, u"p", 0, u"", 0}), 0);
}

TEST_F(ProfileDatabaseFile, HalfTruncatedFileDoesNotCrash)
{
    const std::string bytes = ValidDatabaseBytes(DbFile());
    WriteFile(DbFile(), bytes.substr(0, bytes.size() / 2));
    // With half a valid file the open may or may not succeed, so its result is unchecked; every
    // operation only has to return, and fewer than all 200 profiles may be listed.
    db_.OpenForModel(folder_.AsText(), kModel);
    for (const auto& [name, fails] : FailureValues())
        fails(db_);
    std::vector<ProfileInfo> profiles;
    EXPECT_LT(db_.ListProfiles(profiles), 200);
}

// What stands at the database's name, and what opening it must do: a store
// without tables is given them, anything else that is not a sound store of
// this program is kept byte for byte and reported.
struct FileKindCase {
    const char* name;
    std::function<void(const fs::path& dbFile)> make;
    StoreOpenResult expected;
    friend void PrintTo(const FileKindCase& c, std::ostream* os) { *os << c.name; }
};

// The three results after which the store is usable; every other result is a refusal.
bool Opens(StoreOpenResult result)
{
    return result == StoreOpenResult::Opened || result == StoreOpenResult::Created
        || result == StoreOpenResult::SchemaCompleted;
}

// The file's type and bytes, to see that a refused file was left alone.
std::string Snapshot(const fs::path& path)
{
    std::error_code ignored;
    const auto type = fs::symlink_status(path, ignored).type();
    // Combines the file type's number with the bytes of a regular file; symlink_status does not
    // follow a link, and the ignored error lets a missing path give its own type.
    return std::to_string(static_cast<int>(type)) + ":" + (type == fs::file_type::regular ? ReadFile(path) : "");
}

void MakeTables(const fs::path& dbFile, std::initializer_list<const char*> statements)
{
    // Builds tables through a plain SQLiteDB connection rather than ProfileDatabase, so the file
    // holds exactly what these statements make.
    SQLiteDB raw;
    ASSERT_TRUE(raw.Open(dbFile.c_str(), {}, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    for (const char* statement : statements)
        ASSERT_EQ(raw.Execute(statement), SQLITE_OK) << statement;
}

class ProfileDatabaseFileKinds : public ProfileDatabaseFile, public testing::WithParamInterface<FileKindCase> {};

TEST_P(ProfileDatabaseFileKinds, StoreWithoutTablesIsCompletedAnythingElseKept)
{
    GetParam().make(DbFile());
    const std::string before = Snapshot(DbFile());
    std::vector<std::string> lines;
    // The sink lambda captures nothing, so it reaches this test's vector through a static pointer
    // set just before.
    static std::vector<std::string>* sink;
    sink = &lines;
    SetTraceSinkForTest([](std::string_view line) { sink->emplace_back(line); });
    // Tracing is on only around the open, so the collected lines are the open's own, and the sink
    // is removed before the vector goes out of scope.
    SetTraceEnabledForTest(true);
    const bool opened = db_.OpenForModel(folder_.AsText(), kModel);
    SetTraceEnabledForTest(false);
    SetTraceSinkForTest(nullptr);

    const StoreOpenResult result = GetParam().expected;
    EXPECT_EQ(db_.LastOpenResult(), result) << DescribeStoreOpenResult(db_.LastOpenResult());
    EXPECT_EQ(opened, Opens(result));
    EXPECT_EQ(db_.IsOpenFlagSet(), Opens(result));
    // A plain open of a sound store traces nothing; every other result writes exactly one line,
    // and it names the file's path.
    if (result == StoreOpenResult::Opened) {
        EXPECT_TRUE(lines.empty());
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(DbFile().string()), std::string::npos) << lines[0];
    }
    // After a refusal the connection must fail every operation, and the file must match the
    // snapshot taken before the open.
    if (!Opens(result)) {
        ExpectEveryOperationFails(db_);
        db_.CloseDatabase();
        EXPECT_EQ(Snapshot(DbFile()), before) << "the file is kept as it was";
        return;
    }
    // Usable, and the next open finds a sound store that it does not touch.
    const int profile = db_.AddProfile({0, u"Added", 0, u"", 0});
    EXPECT_GT(profile, 0);
    db_.CloseDatabase();
    const std::string sound = Snapshot(DbFile());
    ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), kModel));
    EXPECT_EQ(db_.LastOpenResult(), StoreOpenResult::Opened);
    Text name;
    EXPECT_TRUE(db_.GetProfileName(profile, name));
    EXPECT_EQ(name, u"Added");
    db_.CloseDatabase();
    EXPECT_EQ(Snapshot(DbFile()), sound);
}

// A missing file, an empty file and a store holding only the first two schema tables get the full
// schema; garbage, a truncated copy, a header alone and another program's database are
// NotADatabase; a folder or a FIFO is NotAFile.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileDatabaseFileKinds, testing::Values(
    FileKindCase{"missing", [](const fs::path&) {}, StoreOpenResult::Created},
    FileKindCase{"good", [](const fs::path& f) { WriteFile(f, ValidDatabaseBytes(f)); }, StoreOpenResult::Opened},
    FileKindCase{"zero_length", [](const fs::path& f) { WriteFile(f, ""); }, StoreOpenResult::SchemaCompleted},
    FileKindCase{"half_made_schema", [](const fs::path& f) {
        // The first two statements of the schema list stand for a store whose creation stopped
        // part way.
        const auto schema = ProfileSchemaStatements();
        MakeTables(f, {schema[0], schema[1]});
    }, StoreOpenResult::SchemaCompleted},
    FileKindCase{"garbage", [](const fs::path& f) { WriteFile(f, std::string(4096, 'z')); },
        StoreOpenResult::NotADatabase},
    FileKindCase{"truncated_copy", [](const fs::path& f) {
        const std::string bytes = ValidDatabaseBytes(f);
        WriteFile(f, bytes.substr(0, bytes.size() / 2));
    }, StoreOpenResult::NotADatabase},
    FileKindCase{"header_only", [](const fs::path& f) { WriteFile(f, ValidDatabaseBytes(f).substr(0, 100)); },
        StoreOpenResult::NotADatabase},
    FileKindCase{"other_program_database", [](const fs::path& f) {
        // A sound SQLite file whose only table this program does not use must be kept as it is
        // rather than given the schema.
        MakeTables(f, {"CREATE TABLE notes(text TEXT)", "INSERT INTO notes VALUES('mine')"});
    }, StoreOpenResult::NotADatabase},
    FileKindCase{"folder", [](const fs::path& f) { fs::create_directory(f); }, StoreOpenResult::NotAFile},
    FileKindCase{"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
        StoreOpenResult::NotAFile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileDatabaseFile, ReadOnlyFileWithoutTablesIsReportedAndKept)
{
    // A zero-length file without write rights cannot be given tables, so it is reported as
    // CannotOpen and stays empty, unlike the writable zero-length case, which is completed.
    WriteFile(DbFile(), "");
    fs::permissions(DbFile(), fs::perms::owner_read);
    FilePermissionsHonoured asUser;
    if (std::ofstream(DbFile(), std::ios::app))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_FALSE(db_.OpenForModel(folder_.AsText(), kModel));
    EXPECT_EQ(db_.LastOpenResult(), StoreOpenResult::CannotOpen);
    EXPECT_EQ(fs::file_size(DbFile()), 0u);
}

}
