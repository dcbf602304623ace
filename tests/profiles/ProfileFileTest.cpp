/*
 * Tests ExportProfileFile and ImportProfileFile between ProfileDatabase stores in scratch folders.
 * Store wraps one database with helpers that seed macros and keys, list rows through the database,
 * and count table rows through a separate SQLite connection. SeedProfile builds a profile with one
 * plain key and three keys on two macros. The tests fix the exact exported bytes and check that
 * markup characters survive a round trip. They check macro reuse within one database, and new
 * macros with remapped keys in another. They also cover naming from the file title, other writers'
 * layouts and encodings, refusal of broken files without writes, lenient numbers, large files, and
 * a profile that is stored whole or not at all.
 */
#include "profiles/ProfileFile.h"

#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // Binary mode writes the bytes unchanged, so the CRLF and encoding variants reach the importer
    // exactly as built.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

Text PathText(const fs::path& path)
{
    // Goes through the UTF-8 form so that non-ASCII folder and file names reach the export and
    // import functions intact.
    const std::u8string utf8 = path.u8string();
    return Utf8ToText(std::string(utf8.begin(), utf8.end()));
}

// A database of its own in a scratch folder.
class Store {
public:
    Store()
    {
        // Each Store opens a fresh database in its own folder, so ids and row counts start from
        // the same empty state every time.
        EXPECT_TRUE(db.OpenForModel(folder.AsText(), u"ORVA 87_V1"));
    }
    ~Store() { db.CloseDatabase(); }

    int32_t AddMacro(const Text& name, int times, int delayType, int delayTime, std::vector<MacroRecord> steps)
    {
        // The macro is created first so that its id exists. Each step then gets that id and its
        // position from 0 upwards before all steps are stored together. The steps are taken by
        // value, so the caller's list is not changed.
        MacroInfo info;
        info.name = name;
        info.play_times = times;
        info.delay_type = delayType;
        info.delay_time = delayTime;
        const int32_t id = db.AddMacroFull(info);
        for (size_t i = 0; i < steps.size(); ++i) {
            steps[i].macro_id = id;
            steps[i].record_index = static_cast<int32_t>(i);
        }
        db.AddMacroRecords(steps);
        return id;
    }

    void SaveKey(int32_t profile, int32_t code, int32_t type, int32_t value, int32_t value2 = 0,
                 const Text& layoutDesc = u"", const Text& macroDesc = u"", int32_t layoutValue = 0,
                 int32_t value3 = 0)
    {
        KeyAction key;
        key.profile = profile;
        key.key_code = code;
        key.layout_value = layoutValue;
        key.layout_desc = layoutDesc;
        key.macro_type = type;
        key.macro_value = value;
        key.macro_value2 = value2;
        key.macro_value3 = value3;
        key.macro_desc = macroDesc;
        // ASSERT only leaves this helper; the test goes on but is marked failed.
        ASSERT_GT(db.SaveKeyAction(key), 0);
    }

    std::vector<KeyAction> Keys(int32_t profile)
    {
        std::vector<KeyAction> keys;
        db.ListKeyActions(profile, 0, keys);
        return keys;
    }
    std::vector<MacroInfo> Macros()
    {
        std::vector<MacroInfo> macros;
        db.ListMacros(macros);
        return macros;
    }
    std::vector<ProfileInfo> Profiles()
    {
        std::vector<ProfileInfo> profiles;
        db.ListProfiles(profiles);
        return profiles;
    }
    std::vector<MacroRecord> Steps(int32_t macro)
    {
        std::vector<MacroRecord> steps;
        db.ListMacroRecords(macro, steps);
        return steps;
    }
    int CountRows(const char* table)
    {
        // Uses its own SQLite connection to the database file, so the count does not depend on the
        // ProfileDatabase API. It returns -1 when the file cannot be opened. The callback parses
        // the single value into count.
        sqlite3* handle = nullptr;
        int count = -1;
        if (sqlite3_open(db.FilePath().c_str(), &handle) == SQLITE_OK) {
            const std::string sql = std::string("SELECT count(*) FROM ") + table;
            sqlite3_exec(handle, sql.c_str(), [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::stoi(values[0]);
                return 0;
            }, &count, nullptr);
        }
        sqlite3_close(handle);
        return count;
    }

    ScratchFolder folder;
    ProfileDatabase db;
};

MacroRecord Step(int type, int value, int delay, const Text& desc)
{
    MacroRecord step;
    step.type = type;
    step.value = value;
    step.delay_time = delay;
    step.desc = desc;
    return step;
}

class ProfileFileTest : public testing::Test {
protected:
    fs::path File(const std::string& name) const { return files.Path() / name; }

    // A profile with a plain key, a key on a macro, another on the same macro
    // and a key on a second macro.
    int32_t SeedProfile(Store& store)
    {
        // The macro ids go into first and second, because the expected export text is built from
        // them.
        const int32_t profile = store.db.AddProfile(ProfileInfo{0, u"Game", 0, u"", 0});
        // Combo plays twice with delay type 1 and delay time 15. Its two steps are built from
        // Step(type, value, delay, desc).
        first = store.AddMacro(u"Combo", 2, 1, 15, {Step(2, 65, 10, u"A"), Step(3, 65, 20, u"A")});
        second = store.AddMacro(u"Burst", 1, 3, 0, {Step(2, 13, 5, u"Enter")});
        store.SaveKey(profile, 4, 1, 5, 0, u"A", u"B", 4);
        store.SaveKey(profile, 5, 3, first, 0, u"B", u"Combo", 5);
        store.SaveKey(profile, 6, 3, second, 0, u"C", u"Burst", 6);
        // A second key on Combo, so the export has to write that macro once for each key.
        store.SaveKey(profile, 7, 3, first, 0, u"D", u"Combo", 7);
        return profile;
    }

    ScratchFolder files;
    Store home;
    int32_t first = 0;
    int32_t second = 0;
};

TEST_F(ProfileFileTest, ProfileWithoutKeysIsDeclarationProfileInfoAndEmptyKeyItems)
{
    const int32_t profile = home.db.AddProfile(ProfileInfo{0, u"Empty", 0, u"", 0});
    // The name passed here replaces the stored name "Empty" in profileinfo. With no keys, keyitems
    // becomes an empty element.
    ASSERT_TRUE(ExportProfileFile(home.db, profile, u"Shown name", PathText(File("empty.xml"))));
    EXPECT_EQ(ReadBytes(File("empty.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<profile>\r\n"
              "<profileinfo name=\"Shown name\"/>\r\n"
              "<keyitems/>\r\n"
              "</profile>\r\n");
}

TEST_F(ProfileFileTest, SeededProfileIsWrittenByteForByte)
{
    const int32_t profile = SeedProfile(home);
    // Attribute order, one element a line, a macro written once per key on it.
    const std::string a = std::to_string(first);
    const std::string b = std::to_string(second);
    // Keys are written in key order, and each key whose macro_type is 3 is followed by its macro,
    // in the order 5 Combo, 6 Burst, 7 Combo. The plain key 4 writes no macro element.
    const std::string macroA = "<macroinfo name=\"Combo\" macro_id=\"" + a + "\" times=\"2\" type=\"1\" delaytime=\"15\">\r\n"
                               "<macroitems>\r\n"
                               "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"10\"/>\r\n"
                               "<item desc=\"A\" type=\"3\" value=\"65\" delay_time=\"20\"/>\r\n"
                               "</macroitems>\r\n"
                               "</macroinfo>\r\n";
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<profile>\r\n"
        "<profileinfo name=\"Game\"/>\r\n"
        "<keyitems>\r\n"
        "<item fn_layer=\"0\" key_code=\"4\" layout_value=\"4\" layout_desc=\"A\" macro_type=\"1\" macro_value=\"5\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"B\"/>\r\n"
        "<item fn_layer=\"0\" key_code=\"5\" layout_value=\"5\" layout_desc=\"B\" macro_type=\"3\" macro_value=\"" + a + "\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"Combo\"/>\r\n"
        "<item fn_layer=\"0\" key_code=\"6\" layout_value=\"6\" layout_desc=\"C\" macro_type=\"3\" macro_value=\"" + b + "\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"Burst\"/>\r\n"
        "<item fn_layer=\"0\" key_code=\"7\" layout_value=\"7\" layout_desc=\"D\" macro_type=\"3\" macro_value=\"" + a + "\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"Combo\"/>\r\n"
        "</keyitems>\r\n" +
        macroA +
        "<macroinfo name=\"Burst\" macro_id=\"" + b + "\" times=\"1\" type=\"3\" delaytime=\"0\">\r\n"
        "<macroitems>\r\n"
        "<item desc=\"Enter\" type=\"2\" value=\"13\" delay_time=\"5\"/>\r\n"
        "</macroitems>\r\n"
        "</macroinfo>\r\n" +
        macroA +
        "</profile>\r\n";
    ASSERT_TRUE(ExportProfileFile(home.db, profile, u"Game", PathText(File("seeded"))));
    EXPECT_EQ(ReadBytes(File("seeded")), expected); // no extension added
}

TEST_F(ProfileFileTest, WrittenFileIsWellFormedForAnotherReader)
{
    // Skipped rather than failed when the external checker is not installed.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed (scripts/install-deps.sh)";
    const int32_t profile = SeedProfile(home);
    // Markup characters and non-ASCII text in the key's descriptions, with the profile name below,
    // check that every attribute is escaped.
    home.SaveKey(profile, 9, 1, 1, 0, u"<&\"'>", u"宏 ü");
    ASSERT_TRUE(ExportProfileFile(home.db, profile, u"a<b&c\"d", PathText(File("lint.xml"))));
    // The path is put in single quotes so the space-free scratch path passes to the shell as a
    // single argument.
    const std::string command = "xmllint --noout '" + File("lint.xml").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(ProfileFileTest, QuotesAmpersandsAndAnglesSurviveExportAndImport)
{
    const Text odd = u"say \"hi\" & <go> 'now' 宏";
    const int32_t profile = home.db.AddProfile(ProfileInfo{0, u"p", 0, u"", 0});
    const int32_t macro = home.AddMacro(odd, 3, 2, 7, {Step(2, 65, 10, odd)});
    home.SaveKey(profile, 4, 3, macro, 0, odd, odd);
    const fs::path path = File("odd.xml");
    ASSERT_TRUE(ExportProfileFile(home.db, profile, odd, PathText(path)));

    // A second database, so the import has to create the macro again instead of reusing it.
    Store other;
    const ImportedProfile imported = ImportProfileFile(other.db, PathText(path));
    ASSERT_EQ(imported.status, ImportStatus::Imported);
    const std::vector<KeyAction> keys = other.Keys(imported.profile);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].layout_desc, odd);
    EXPECT_EQ(keys[0].macro_desc, odd);
    const std::vector<MacroInfo> macros = other.Macros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].name, odd);
    const std::vector<MacroRecord> steps = other.Steps(macros[0].macro_id);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].desc, odd);
}

TEST_F(ProfileFileTest, ImportIntoTheSameDatabaseReusesItsMacros)
{
    const int32_t profile = SeedProfile(home);
    const fs::path path = File("Game.profile.xml");
    ASSERT_TRUE(ExportProfileFile(home.db, profile, u"Game", PathText(path)));

    // In the same database, the file's macros are matched to the existing ones, so none are added
    // and the count stays at 2.
    const ImportedProfile imported = ImportProfileFile(home.db, PathText(path));
    ASSERT_EQ(imported.status, ImportStatus::Imported);
    EXPECT_TRUE(imported.addedMacros.empty());
    EXPECT_EQ(home.Macros().size(), 2u);
    // "Game.profile.xml" gives "Game", which shows that the name stops at the first dot, not the
    // last.
    EXPECT_EQ(imported.name, u"Game"); // the title up to its first dot
    // The imported profile becomes the active one.
    EXPECT_EQ(home.db.GetActiveProfile(), imported.profile);

    const std::vector<KeyAction> before = home.Keys(profile);
    const std::vector<KeyAction> after = home.Keys(imported.profile);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].key_code, before[i].key_code);
        EXPECT_EQ(after[i].macro_type, before[i].macro_type);
        // Key values are equal because the macros are reused, so macro_value keeps the same ids.
        EXPECT_EQ(after[i].macro_value, before[i].macro_value);
        EXPECT_EQ(after[i].layout_desc, before[i].layout_desc);
        EXPECT_EQ(after[i].macro_desc, before[i].macro_desc);
        EXPECT_EQ(after[i].layout_value, before[i].layout_value);
    }
}

TEST_F(ProfileFileTest, ImportIntoAnotherDatabaseCreatesEachMacroElementAndRemapsKeys)
{
    const int32_t profile = SeedProfile(home);
    const fs::path path = File("Game.xml");
    ASSERT_TRUE(ExportProfileFile(home.db, profile, u"Game", PathText(path)));

    Store other;
    // Ids in the other database that differ from the file's, and an unrelated
    // macro that has the file's id of Combo but another name.
    other.AddMacro(u"Mine", 1, 1, 0, {});
    other.AddMacro(u"Also mine", 1, 1, 0, {});
    const ImportedProfile imported = ImportProfileFile(other.db, PathText(path));
    ASSERT_EQ(imported.status, ImportStatus::Imported);

    // Three macroinfo elements: Combo twice (two keys on it) and Burst once.
    ASSERT_EQ(imported.addedMacros.size(), 3u);
    // Two macros existed before, and three are added, one for each macroinfo element.
    EXPECT_EQ(other.Macros().size(), 5u);
    EXPECT_EQ(imported.addedMacros[0].name, u"Combo");
    EXPECT_EQ(imported.addedMacros[1].name, u"Burst");
    EXPECT_EQ(imported.addedMacros[2].name, u"Combo");
    // The file's Combo id maps to the macro created from its last element. The earlier Combo copy
    // is left with no key on it.
    const int32_t combo = imported.addedMacros[2].macro_id; // the later element wins
    const int32_t burst = imported.addedMacros[1].macro_id;

    MacroInfo info;
    ASSERT_TRUE(other.db.GetMacro(combo, info));
    EXPECT_EQ(info.play_times, 2);
    EXPECT_EQ(info.delay_type, 1);
    EXPECT_EQ(info.delay_time, 15);
    // The test expects the link count of the created macro to stay 0.
    EXPECT_EQ(info.link_count, 0);
    const std::vector<MacroRecord> steps = other.Steps(combo);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].type, 3);
    EXPECT_EQ(steps[1].value, 65);
    EXPECT_EQ(steps[1].delay_time, 20);
    // Record indexes are numbered again from 0 in step order.
    EXPECT_EQ(steps[1].record_index, 1);

    const std::vector<KeyAction> keys = other.Keys(imported.profile);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].macro_value, 5); // not a macro key: left as it is
    EXPECT_EQ(keys[1].macro_value, combo);
    EXPECT_EQ(keys[2].macro_value, burst);
    EXPECT_EQ(keys[3].macro_value, combo);
}

TEST_F(ProfileFileTest, ProfileIsNamedAfterTheFileTitleUpToItsFirstDot)
{
    struct Case {
        const char* file;
        const char16_t* name;
    };
    // The name is the file title up to its first dot. Per this table, a title with no dot or one
    // that starts with a dot gives an empty name.
    const Case cases[] = {
        {"two.dots.xml", u"two"},
        {"no dot", u""},
        {".hidden.xml", u""},
        {"Mein Profil ä 配置.xml", u"Mein Profil ä 配置"},
    };
    const int32_t profile = home.db.AddProfile(ProfileInfo{0, u"p", 0, u"", 0});
    home.SaveKey(profile, 4, 1, 5);
    for (const Case& c : cases) {
        // A folder name with a space and a non-ASCII character checks that such paths work for
        // both export and import.
        const fs::path folder = files.Path() / "a folder ü";
        fs::create_directories(folder);
        // The UTF-8 bytes of the case string are reinterpreted as char8_t so the path is built
        // from UTF-8.
        const fs::path path = folder / fs::path(std::u8string(reinterpret_cast<const char8_t*>(c.file)));
        ASSERT_TRUE(ExportProfileFile(home.db, profile, u"p", PathText(path))) << c.file;
        const ImportedProfile imported = ImportProfileFile(home.db, PathText(path));
        ASSERT_EQ(imported.status, ImportStatus::Imported) << c.file;
        // Starts from a non-empty value, so a name that was never read does not pass as an empty
        // one.
        Text stored = u"unread";
        home.db.GetProfileName(imported.profile, stored);
        EXPECT_EQ(stored, c.name) << c.file;
        EXPECT_EQ(home.Keys(imported.profile).size(), 1u) << c.file;
    }
}

// Files that other editors wrote: the same content imports the same.
TEST_F(ProfileFileTest, OtherEditorsFilesImportTheSame)
{
    // Indentation, a comment, reversed attribute order, single quotes, an item with an end tag,
    // and an item with most attributes left out. All must import like the program's own output.
    const std::string lf =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<profile>\n"
        "  <profileinfo name=\"x\"/>\n"
        "  <keyitems>\n"
        "    <item macro_desc=\"Q ü\" macro_value3=\"0\" macro_value2=\"0\" macro_value=\"77\" macro_type=\"3\"\n"
        "          layout_desc=\"K\" layout_value=\"8\" key_code=\"8\" fn_layer=\"0\"/>\n"
        "    <item key_code='9' macro_type='1' macro_value='2'></item>\n"
        "  </keyitems>\n"
        "  <macroinfo delaytime=\"4\" type=\"2\" times=\"3\" macro_id=\"77\" name=\"Q ü\">\n"
        "    <!-- steps -->\n"
        "    <macroitems>\n"
        "      <item delay_time=\"9\" value=\"66\" type=\"2\" desc=\"B\"/>\n"
        "    </macroitems>\n"
        "  </macroinfo>\n"
        "</profile>\n";
    // The same text with every LF replaced by CRLF.
    std::string crlfIndented;
    for (char c : lf)
        crlfIndented += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The UTF-16LE byte order mark followed by each code unit, low byte first.
    std::string utf16le = "\xFF\xFE";
    for (char16_t c : Utf8ToText(lf)) {
        utf16le += static_cast<char>(c & 0xFF);
        utf16le += static_cast<char>(c >> 8);
    }
    // LF, CRLF, UTF-8 with a byte order mark, and UTF-16LE must all give the same result.
    const std::string variants[] = {lf, crlfIndented, "\xEF\xBB\xBF" + lf, utf16le};
    for (const std::string& bytes : variants) {
        Store other;
        const fs::path path = File("other.xml");
        WriteBytes(path, bytes);
        const ImportedProfile imported = ImportProfileFile(other.db, PathText(path));
        ASSERT_EQ(imported.status, ImportStatus::Imported);
        const std::vector<KeyAction> keys = other.Keys(imported.profile);
        ASSERT_EQ(keys.size(), 2u);
        ASSERT_EQ(imported.addedMacros.size(), 1u);
        const MacroInfo& macro = imported.addedMacros[0];
        EXPECT_EQ(macro.name, u"Q ü");
        EXPECT_EQ(macro.play_times, 3);
        EXPECT_EQ(macro.delay_type, 2);
        EXPECT_EQ(macro.delay_time, 4);
        EXPECT_EQ(keys[0].key_code, 8);
        // The key on the file's macro 77 now points to the macro id created in this database.
        EXPECT_EQ(keys[0].macro_value, macro.macro_id);
        EXPECT_EQ(keys[0].macro_desc, u"Q ü");
        EXPECT_EQ(keys[0].layout_value, 8);
        EXPECT_EQ(keys[1].key_code, 9);
        // Key 9 has macro_type 1, so its value 2 is kept as written.
        EXPECT_EQ(keys[1].macro_value, 2);
        const std::vector<MacroRecord> steps = other.Steps(macro.macro_id);
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].value, 66);
        EXPECT_EQ(steps[0].desc, u"B");
    }
}

TEST_F(ProfileFileTest, KeyItemsBeforeProfileInfoAreNotRead)
{
    // Keys that come before profileinfo are not read. The profile is still created, with its name
    // and no keys.
    WriteBytes(File("late.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n"
               "<keyitems>\r\n<item fn_layer=\"0\" key_code=\"4\" macro_type=\"1\" macro_value=\"5\"/>\r\n</keyitems>\r\n"
               "<profileinfo name=\"late\"/>\r\n</profile>\r\n");
    const ImportedProfile imported = ImportProfileFile(home.db, PathText(File("late.xml")));
    ASSERT_EQ(imported.status, ImportStatus::Imported);
    EXPECT_EQ(imported.name, u"late");
    EXPECT_TRUE(home.Keys(imported.profile).empty());
}

TEST_F(ProfileFileTest, IllFormedOrForeignFilesChangeNothing)
{
    // Each broken input has a macro before the fault: empty input, text that is not XML, binary
    // bytes, a second root, an unclosed element, a wrong closing tag, a foreign root, and a broken
    // start tag. No macro rows may appear afterwards, so nothing is written unless the whole file
    // parses.
    const std::string macro = "<macroinfo name=\"m\" macro_id=\"1\"><macroitems><item type=\"2\"/></macroitems></macroinfo>";
    const std::string inputs[] = {
        "",
        "this is no XML at all",
        std::string("\x00\x01\x02\xFF", 4),
        "<?xml version=\"1.0\"?>\r\n<profile>" + macro + "<keyitems/></profile>\r\n<profile/>",
        "<?xml version=\"1.0\"?>\r\n<profile>" + macro + "<keyitems>",
        "<?xml version=\"1.0\"?>\r\n<profile>" + macro + "<keyitems></profile>",
        "<?xml version=\"1.0\"?>\r\n<macro>" + macro + "</macro>",
        "<?xml version=\"1.0\"?>\r\n<profile " + macro,
    };
    for (const std::string& bytes : inputs) {
        WriteBytes(File("bad.xml"), bytes);
        const ImportedProfile imported = ImportProfileFile(home.db, PathText(File("bad.xml")));
        EXPECT_EQ(imported.status, ImportStatus::NotRead) << bytes;
        EXPECT_EQ(home.CountRows("t_profile_data"), 0) << bytes;
        EXPECT_EQ(home.CountRows("t_macro_data"), 0) << bytes;
        EXPECT_EQ(home.CountRows("t_macrorecord"), 0) << bytes;
    }
    EXPECT_EQ(ImportProfileFile(home.db, PathText(File("missing.xml"))).status, ImportStatus::NotFound);
    // A missing file and a folder both report NotFound instead of NotRead.
    EXPECT_EQ(ImportProfileFile(home.db, PathText(files.Path())).status, ImportStatus::NotFound);
}

TEST_F(ProfileFileTest, ItemsWithoutAttributesOrWithHugeNumbersImportAsRead)
{
    // Out-of-range numbers are clamped to INT_MAX and INT_MIN. "12ab" reads as 12 and "abc" reads
    // as 0. profileinfo has no name, and macroinfo has no attributes at all.
    WriteBytes(File("odd.xml"),
               "<profile><profileinfo/><keyitems>"
               "<item/>"
               "<item key_code=\"99999999999\" macro_type=\"1\" macro_value=\"-99999999999\" layout_value=\"4294967296\"/>"
               "<item key_code=\"5\" macro_type=\"abc\" macro_value=\"12ab\"/>"
               "</keyitems><macroinfo/></profile>");
    const ImportedProfile imported = ImportProfileFile(home.db, PathText(File("odd.xml")));
    ASSERT_EQ(imported.status, ImportStatus::Imported);
    // An empty macroinfo is still a macro: empty name, zeros, no steps.
    ASSERT_EQ(imported.addedMacros.size(), 1u);
    EXPECT_EQ(imported.addedMacros[0].name, u"");
    EXPECT_TRUE(home.Steps(imported.addedMacros[0].macro_id).empty());
    const std::vector<KeyAction> keys = home.Keys(imported.profile);
    ASSERT_EQ(keys.size(), 2u); // the item without attributes has key code 0: nothing stored
    EXPECT_EQ(keys[0].key_code, INT_MAX);
    EXPECT_EQ(keys[0].macro_value, INT_MIN);
    EXPECT_EQ(keys[0].layout_value, INT_MAX);
    EXPECT_EQ(keys[1].key_code, 5);
    EXPECT_EQ(keys[1].macro_type, 0);
    EXPECT_EQ(keys[1].macro_value, 12);
}

TEST_F(ProfileFileTest, LargeFilesImportWhole)
{
    std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"big\"/>\r\n<keyitems>\r\n";
    constexpr int kKeys = 100000;
    constexpr int kCodes = 250;
    // 100000 items cycle through key codes 1 to 250, so each code appears 400 times. Only the last
    // 250 items use macro 7, and the earlier ones use 8, which has no macroinfo. macro_value3 = i
    // records which item was kept.
    for (int i = 0; i < kKeys; ++i) {
        // Every key appears 400 times; the last of its items is the one kept.
        bytes += "<item fn_layer=\"0\" key_code=\"" + std::to_string(i % kCodes + 1) + "\" layout_value=\"0\""
                 " layout_desc=\"\" macro_type=\"3\" macro_value=\"" + std::to_string(i < kKeys - kCodes ? 8 : 7) +
                 "\" macro_value2=\"0\" macro_value3=\"" + std::to_string(i) + "\" macro_desc=\"m\"/>\r\n";
    }
    bytes += "</keyitems>\r\n<macroinfo name=\"long\" macro_id=\"7\" times=\"1\" type=\"1\" delaytime=\"0\">\r\n<macroitems>\r\n";
    constexpr int kSteps = 10000;
    // 10000 steps in one macro check that the step list is not cut short and that the indexes keep
    // counting.
    for (int i = 0; i < kSteps; ++i)
        bytes += "<item desc=\"s\" type=\"2\" value=\"" + std::to_string(i) + "\" delay_time=\"1\"/>\r\n";
    bytes += "</macroitems>\r\n</macroinfo>\r\n</profile>\r\n";
    WriteBytes(File("big.xml"), bytes);

    const ImportedProfile imported = ImportProfileFile(home.db, PathText(File("big.xml")));
    ASSERT_EQ(imported.status, ImportStatus::Imported);
    ASSERT_EQ(imported.addedMacros.size(), 1u);
    const int32_t macro = imported.addedMacros[0].macro_id;
    const std::vector<MacroRecord> steps = home.Steps(macro);
    ASSERT_EQ(steps.size(), static_cast<size_t>(kSteps));
    EXPECT_EQ(steps.back().value, kSteps - 1);
    EXPECT_EQ(steps.back().record_index, kSteps - 1);
    const std::vector<KeyAction> keys = home.Keys(imported.profile);
    ASSERT_EQ(keys.size(), static_cast<size_t>(kCodes));
    for (const KeyAction& key : keys) {
        ASSERT_EQ(key.macro_value, macro); // 7 mapped; the earlier 8 replaced
        // The last item for code k has i = 100000 - 250 + k - 1. For k = 1 that is 99750, and
        // 99750 % 250 + 1 = 1.
        ASSERT_EQ(key.macro_value3, kKeys - kCodes + key.key_code - 1);
    }
}

// A profile whose keys cannot all be stored leaves nothing of itself; the
// macros of the file stay.
TEST_F(ProfileFileTest, ProfileThatCannotBeStoredWholeLeavesNothing)
{
    const int32_t profile = SeedProfile(home);
    // Key 30 is the key the first trigger refuses. Key 31 comes after it, so the refusal happens
    // in the middle of the key writes.
    home.SaveKey(profile, 30, 1, 1);
    home.SaveKey(profile, 31, 1, 1);
    ASSERT_TRUE(ExportProfileFile(home.db, profile, u"Game", PathText(File("Game.xml"))));

    struct Case {
        const char* trigger;
        ImportStatus status;
    };
    // One trigger refuses the insert of key 30 and the other refuses any profile row. Both must
    // give ProfileFailed with no profile or key rows. The three macros are written before the
    // profile, so they stay.
    const Case cases[] = {
        {"CREATE TRIGGER refuse BEFORE INSERT ON t_key_macro_data WHEN NEW.key_code = 30 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
         ImportStatus::ProfileFailed},
        {"CREATE TRIGGER refuse BEFORE INSERT ON t_profile_data BEGIN SELECT RAISE(ABORT, 'refused'); END;",
         ImportStatus::ProfileFailed},
    };
    for (const Case& c : cases) {
        Store other;
        // Each case gets a new Store, so a trigger from one case never reaches the next.
        ASSERT_EQ(other.db.Execute(c.trigger), SQLITE_OK);
        const ImportedProfile imported = ImportProfileFile(other.db, PathText(File("Game.xml")));
        EXPECT_EQ(imported.status, c.status);
        EXPECT_EQ(imported.profile, 0);
        EXPECT_EQ(other.CountRows("t_profile_data"), 0) << c.trigger;
        EXPECT_EQ(other.CountRows("t_key_macro_data"), 0) << c.trigger;
        EXPECT_EQ(other.CountRows("t_macro_data"), 3) << c.trigger;
    }
}

} // namespace
