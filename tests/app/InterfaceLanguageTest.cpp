/*
 * Checks how SettleInterfaceLanguage picks the language of a run from three inputs: the settings
 * store, the user's UI language and a predicate that tells which language files exist. It also
 * checks what the function writes back to the store. Each case prepares an INI file in a temporary
 * folder and sets LC_ALL, so GetUserDefaultUiLanguage reads the case's locale. It then calls
 * SettleInterfaceLanguage and reads the file back. The first suite uses a fixed predicate. The
 * second suite and the FIFO test ask TextCatalogue about real files, so the chosen language must
 * be one whose texts load.
 */
#include "app/InterfaceLanguage.h"
#include "platform/IniSettingsStore.h"
#include "platform/UiLanguage.h"
#include "platform/Folders.h"
#include "pagekit/TextCatalogue.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// State of the settings file before the first call; the switch in the test body produces each one.
enum class Store { Missing, Unopenable, Empty, NonNumeric, Stored1031 };

struct StartCase {
    const char* name;
    Store store;
    const char* locale;
    int32_t current;       // language of this run
    const char* storedAfter; // "LCID" line after the start, or nullptr when nothing is stored
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

// A system with language files for English, Chinese and German.
bool WithGerman(int32_t language)
{
    // Only these three ids count as having language files on the system described above.
    return language == 1033 || language == 2052 || language == 1031;
}

class FirstStartLanguage : public testing::TestWithParam<StartCase> {};

TEST_P(FirstStartLanguage, SettlesAndStoresTheLanguage)
{
    const StartCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder / "brand/settings.ini";
    fs::create_directories(folder / "brand");
    switch (c.store) {
    case Store::Missing:
        // The folder was just created; removing it leaves the store's path without a parent
        // folder.
        fs::remove(folder / "brand");
        break;
    case Store::Unopenable:
        // A directory at the file's path means the store cannot be opened as a file; the table
        // expects such a run to get 2052 and nothing to be stored.
        fs::create_directories(path);
        break;
    case Store::Empty:
        std::ofstream(path) << "LCID=\n";
        break;
    case Store::NonNumeric:
        std::ofstream(path) << "LCID=chinese\n";
        break;
    case Store::Stored1031:
        std::ofstream(path) << "LCID=1031\n";
        break;
    }
    // LC_ALL is set before GetUserDefaultUiLanguage is called, so the user language passed in
    // comes from the case's locale.
    ScopedEnv all("LC_ALL", c.locale);
    IniSettingsStore settings(path);
    EXPECT_EQ(SettleInterfaceLanguage(settings, GetUserDefaultUiLanguage(), WithGerman), c.current);

    std::string body;
    // With an unopenable store the path is a directory, so nothing is read and body stays empty.
    if (fs::is_regular_file(path)) {
        std::ifstream in(path);
        body.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (c.storedAfter)
        EXPECT_NE(body.find(c.storedAfter), std::string::npos) << body;
    else
        EXPECT_EQ(body.find("LCID=1"), std::string::npos) << body;

    // The next start uses what was stored.
    if (c.storedAfter && c.store != Store::Stored1031) {
        // Only cases whose first call wrote a value are started again. German is passed as the
        // user language and WithGerman accepts it, so the stored value has to win over it.
        IniSettingsStore again(path);
        // Skipping the five characters of "LCID=" leaves the number: "LCID=2052" gives 2052.
        EXPECT_EQ(SettleInterfaceLanguage(again, 1031, WithGerman), std::atoi(c.storedAfter + 5));
    }
}

// With no store, a German user runs German yet 1033 is stored, and a non-numeric value is treated
// like a missing one.
INSTANTIATE_TEST_SUITE_P(Cases, FirstStartLanguage, testing::Values(
    StartCase{"missing_store_chinese", Store::Missing, "zh_CN.UTF-8", 2052, "LCID=2052"},
    StartCase{"missing_store_english", Store::Missing, "en_US.UTF-8", 1033, "LCID=1033"},
    StartCase{"missing_store_german_runs_german", Store::Missing, "de_DE.UTF-8", 1031, "LCID=1033"},
    StartCase{"empty_value_restarts_first_start", Store::Empty, "zh_CN.UTF-8", 2052, "LCID=2052"},
    StartCase{"non_numeric_value", Store::NonNumeric, "de_DE.UTF-8", 1031, "LCID=1033"},
    StartCase{"unopenable_store_is_chinese", Store::Unopenable, "en_US.UTF-8", 2052, nullptr},
    StartCase{"stored_value_wins", Store::Stored1031, "zh_CN.UTF-8", 1031, "LCID=1031"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LcidCase {
    const char* name;
    const char* stored; // the settings file's content; nullptr: no settings file
    const char* locale;
    int32_t current;
    int32_t storedAfter;
};

void PrintTo(const LcidCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string StoredLcid(const std::string& path)
{
    std::ifstream in(path);
    const std::string body{std::istreambuf_iterator<char>(in), {}};
    const size_t at = body.find("LCID=");
    // Takes the text between "LCID=" and the next newline. In "LCID=2052\n" the match is at 0 and
    // the newline at 9, so 9 - 0 - 5 = 4 characters give "2052". Without a newline the length is
    // huge and substr stops at the end. A missing file or key gives "".
    return at == std::string::npos ? "" : body.substr(at + 5, body.find('\n', at) - at - 5);
}

class StoredLanguage : public testing::TestWithParam<LcidCase> {};

// With the shipped language files only: whatever the settings hold, the run
// gets a language whose texts exist, and the store holds one again.
TEST_P(StoredLanguage, NeverLeavesTheWindowWithoutTexts)
{
    const LcidCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder / "settings.ini";
    if (c.stored)
        std::ofstream(path) << c.stored;
    ScopedEnv all("LC_ALL", c.locale);
    IniSettingsStore settings(path);
    const Text module = GetModuleFolder();
    const int32_t current = SettleInterfaceLanguage(settings, GetUserDefaultUiLanguage(),
        [&](int32_t language) { return TextCatalogue::HasLanguage(module, language); });
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(StoredLcid(path), std::to_string(c.storedAfter));
    std::atomic<int32_t> language{current};
    // Loading text 60 shows that the chosen language has texts, not just a file.
    EXPECT_NE(TextCatalogue(module, language).LoadText(60), u"");
}

// Out-of-range, negative, zero and non-numeric values all fall back to the locale's language, and
// a stored 1031 without a shipped file falls back to 1033.
INSTANTIATE_TEST_SUITE_P(Cases, StoredLanguage, testing::Values(
    LcidCase{"missing", nullptr, "en_US.UTF-8", 1033, 1033},
    LcidCase{"missing_german_user", nullptr, "de_DE.UTF-8", 1033, 1033},
    LcidCase{"zero", "LCID=0\n", "zh_CN.UTF-8", 2052, 2052},
    LcidCase{"english", "LCID=1033\n", "zh_CN.UTF-8", 1033, 1033},
    LcidCase{"chinese", "LCID=2052\n", "en_US.UTF-8", 2052, 2052},
    LcidCase{"beyond_32_bits", "LCID=99999999999999999999\n", "en_US.UTF-8", 1033, 1033},
    LcidCase{"beyond_32_bits_chinese_user", "LCID=99999999999999999999\n", "zh_CN.UTF-8", 2052, 2052},
    LcidCase{"minus_one", "LCID=-1\n", "zh_CN.UTF-8", 2052, 2052},
    LcidCase{"letters", "LCID=english\n", "en_US.UTF-8", 1033, 1033},
    LcidCase{"german_without_file", "LCID=1031\n", "de_DE.UTF-8", 1033, 1033}),
    [](const auto& info) { return std::string(info.param.name); });

// A module folder whose English file is a FIFO: it is refused at once (a
// read would wait for a writer forever) and Chinese takes its place.
TEST(StoredLanguage, UnreadableFileOfTheFirstStartChoiceGivesTheOtherLanguage)
{
    TempFolder module;
    fs::create_directories(module / "language");
    // A named pipe sits at the English file's path, so HasLanguage has to refuse it without
    // reading.
    ASSERT_EQ(::mkfifo((module / "language/1033.lan").c_str(), 0600), 0);
    std::ofstream(module / "language/2052.lan") << "[KB.DIALOG]\n60=选择键盘\n";
    const std::string path = module / "settings.ini";
    std::ofstream(path) << "LCID=1031\n";
    IniSettingsStore settings(path);
    // The folder ends in a slash, the form in which the module folder is joined to relative names
    // (as GetModuleFolder() + u"skins/" does below).
    const Text folder = Utf8ToText(module.Path().string() + "/");
    // The stored 1031 has no file, and 1033 is refused because its file is a FIFO, so 2052 runs
    // while 1033 is what gets stored.
    EXPECT_EQ(SettleInterfaceLanguage(settings, 1033,
        [&](int32_t language) { return TextCatalogue::HasLanguage(folder, language); }), 2052);
    EXPECT_EQ(StoredLcid(path), "1033");
}

} // namespace
