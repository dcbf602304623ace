/*
 * Tests IniSettingsStore on real files: reads fall back to fixed values when the store is missing,
 * uncreatable, unopenable, empty or non-numeric, a missing store is created by a read, and writes
 * replace lines in place but never create a missing store. Each read case prepares two stores in
 * the same state, under a and b, so the language read and the exit_mode read each start fresh.
 * DefaultPath follows XDG_CONFIG_HOME only when it is absolute.
 */
#include "platform/IniSettingsStore.h"

#include "support/ReadFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Creates the parent folders so any case can write the store directly; binary mode keeps the bytes
// as given.
void WriteFile(const std::string& path, const std::string& body)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << body;
}

// How the store looks before the read.
enum class Store { Missing, MissingUncreatable, Unopenable, Empty, NonNumeric, Numeric, Spaced };

struct ReadCase {
    const char* name;
    Store store;
    int32_t language;   // ReadLanguageSetting
    int32_t exitMode;   // ReadSettingInt("exit_mode") on a second store in the same state
    bool existsAfter;   // the store exists after the read
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}


class SettingsRead : public testing::TestWithParam<ReadCase> {
protected:
    std::string Prepare(const std::string& sub)
    {
        // Each sub folder isolates one store; brand sits in between, so turning sub into a file
        // keeps the store from being created.
        const std::string path = folder_ / (sub + "/brand/settings.ini");
        switch (GetParam().store) {
        case Store::Missing:
            break;
        case Store::MissingUncreatable:
            // The folder of the store is a file, so the store can't be created.
            WriteFile(folder_ / sub, "not a folder");
            break;
        case Store::Unopenable:
            // A folder where the store should be: it exists but can't be opened,
            // whatever the user's rights (tests may run as root).
            fs::create_directories(path);
            break;
        case Store::Empty:
            WriteFile(path, "[settings]\nLCID=\nexit_mode=\n");
            break;
        case Store::NonNumeric:
            WriteFile(path, "LCID=abc\nexit_mode=two\n");
            break;
        case Store::Numeric:
            WriteFile(path, "[settings]\nLCID=1031\nexit_mode=2\n");
            break;
        case Store::Spaced:
            // Blanks around key and value are trimmed, comment lines and a missing section are
            // accepted, and only leading digits count, so 1033xyz reads as 1033.
            WriteFile(path, "; comment\n  LCID = 1033xyz \nexit_mode =1\n");
            break;
        }
        return path;
    }

    TempFolder folder_;
};

TEST_P(SettingsRead, FallsBackAsDocumented)
{
    const std::string languagePath = Prepare("a");
    IniSettingsStore languageStore(languagePath);
    EXPECT_EQ(languageStore.ReadLanguageSetting(), GetParam().language);
    EXPECT_EQ(fs::is_regular_file(languagePath), GetParam().existsAfter);

    const std::string modePath = Prepare("b");
    IniSettingsStore modeStore(modePath);
    EXPECT_EQ(modeStore.ReadSettingInt(u"exit_mode"), GetParam().exitMode);
    EXPECT_EQ(fs::is_regular_file(modePath), GetParam().existsAfter);
}

// A missing store is created and reads 0, while a store that cannot be created or opened gives
// 2052 for the language and 0 for exit_mode; empty or non-numeric values read 0.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsRead, testing::Values(
    ReadCase{"missing_is_created", Store::Missing, 0, 0, true},
    ReadCase{"missing_and_uncreatable", Store::MissingUncreatable, 2052, 0, false},
    ReadCase{"exists_but_unopenable", Store::Unopenable, 2052, 0, false},
    ReadCase{"empty_values", Store::Empty, 0, 0, true},
    ReadCase{"non_numeric_values", Store::NonNumeric, 0, 0, true},
    ReadCase{"numeric_values", Store::Numeric, 1031, 2, true},
    ReadCase{"blanks_and_trailing_text", Store::Spaced, 1033, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsWrite, ReplacesInPlaceAndKeepsOtherValues)
{
    TempFolder folder;
    const std::string path = folder / "settings.ini";
    WriteFile(path, "[settings]\nLCID=2052\nexit_mode=0\n");
    IniSettingsStore store(path);
    store.WriteSettingString(u"exit_mode", u"1");
    store.WriteLanguageSetting(1033);
    // A newline in a value is written as a space so the entry stays on one line.
    store.WriteSettingString(u"note", u"two\nlines");
    EXPECT_EQ(ReadFile(path), "[settings]\nLCID=1033\nexit_mode=1\nnote=two lines\n");
    EXPECT_EQ(store.ReadLanguageSetting(), 1033);
    EXPECT_EQ(store.ReadSettingInt(u"exit_mode"), 1);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(SettingsWrite, NeverCreatesTheStore)
{
    TempFolder folder;
    const std::string path = folder / "cfg/settings.ini";
    IniSettingsStore store(path);
    store.WriteLanguageSetting(2052);
    store.WriteSettingString(u"exit_mode", u"2");
    // Writes to a missing store do nothing, not even create its folder.
    EXPECT_FALSE(fs::exists(folder / "cfg"));
}

TEST(SettingsWrite, UnopenableStoreIsLeftAlone)
{
    TempFolder folder;
    const std::string path = folder / "settings.ini";
    fs::create_directories(path);
    IniSettingsStore store(path);
    store.WriteLanguageSetting(1033);
    EXPECT_TRUE(fs::is_directory(path));
    // The folder standing where the store should be stays empty.
    EXPECT_TRUE(fs::is_empty(path));
}

TEST(SettingsPath, FollowsXdgConfigHome)
{
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(IniSettingsStore::DefaultPath(), "/tmp/cfg/Tovik_Q320 87Serise/settings.ini");
    }
    // A relative XDG_CONFIG_HOME is ignored and HOME/.config used instead.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(IniSettingsStore::DefaultPath(), "/home/u/.config/Tovik_Q320 87Serise/settings.ini");
}

} // namespace
