/*
 * Tests XdgAutostart, which writes and removes a desktop entry in a given autostart folder for a
 * given program path; EntryText builds the entry's text, and the tests check it both as text and
 * with desktop-file-validate.
 */
#include "platform/Autostart.h"
#include "platform/Folders.h"

#include "support/Subprocess.h"
#include "support/ReadFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(XdgAutostart, EnabledTwiceWritesOneEntryAndDisabledRemovesIt)
{
    TempFolder folder;
    XdgAutostart autostart(folder / "autostart", "/opt/orva87/orva87");
    EXPECT_FALSE(autostart.IsAutostartEnabled());
    autostart.SetAutostart(true);
    const std::string first = ReadFile(autostart.EntryPath());
    autostart.SetAutostart(true);
    EXPECT_TRUE(autostart.IsAutostartEnabled());
    // Enabling twice rewrites the same text and leaves one file in the folder.
    EXPECT_EQ(ReadFile(autostart.EntryPath()), first);
    EXPECT_EQ(autostart.EntryPath(), folder / "autostart/ORVA 87.desktop");
    EXPECT_EQ(fs::directory_iterator(folder / "autostart")->path().filename(), "ORVA 87.desktop");

    autostart.SetAutostart(false);
    EXPECT_FALSE(autostart.IsAutostartEnabled());
    // Disabling an entry that is already gone does no harm and it stays disabled.
    autostart.SetAutostart(false);
    EXPECT_FALSE(autostart.IsAutostartEnabled());
}

TEST(XdgAutostart, EntryIsAValidDesktopFileThatStartsTheProgramHidden)
{
    const std::string text = XdgAutostart::EntryText("/opt/orva87/orva87");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    for (const char* line : {"\nType=Application\n", "\nName=ORVA 87\n", "\nExec=/opt/orva87/orva87 --hidden\n",
                             "\nTerminal=false\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(XdgAutostart, ExecQuotesPathsWithReservedCharacters)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    // A space makes the whole path quoted; a percent sign is doubled with no quotes; a dollar sign
    // needs quotes and a backslash, which is itself escaped in the file, so the entry holds two
    // backslashes before it.
    const Case cases[] = {
        {"/home/u/My Apps/orva87", "Exec=\"/home/u/My Apps/orva87\" --hidden\n"},
        {"/opt/100%/orva87", "Exec=/opt/100%%/orva87 --hidden\n"},
        {"/opt/a$b/orva87", "Exec=\"/opt/a\\\\$b/orva87\" --hidden\n"},
    };
    for (const auto& c : cases)
        EXPECT_NE(XdgAutostart::EntryText(c.path).find(c.exec), std::string::npos) << c.path;
}

// Desktops skip an autostart or menu entry that does not validate, so the
// entries are checked with the freedesktop validator itself, also for program
// paths with the characters the Exec key reserves.
TEST(XdgAutostart, EntriesPassTheDesktopFileValidator)
{
    TempFolder folder;
    // The installed menu entry in the program's folder is validated too.
    std::vector<std::string> entries = {TextToUtf8(GetModuleFolder()) + "org.orva87.Keyboard.desktop"};
    for (const char* program : {"/opt/orva87/orva87", "/home/u/My Apps/orva87", "/opt/100%/orva87",
                                "/opt/a$b\"c/orva87"}) {
        // Each program gets its own folder, named from the count of entries so far.
        XdgAutostart autostart(folder / ("autostart" + std::to_string(entries.size())), program);
        autostart.SetAutostart(true);
        entries.push_back(autostart.EntryPath());
    }
    for (const std::string& entry : entries) {
        ASSERT_TRUE(fs::exists(entry)) << entry;
        Subprocess validator("/usr/bin/desktop-file-validate", {entry});
        EXPECT_EQ(validator.Wait(std::chrono::seconds(10)), 0) << entry << "\n" << ReadFile(entry);
        // Empty output means no warnings as well as no errors.
        EXPECT_EQ(validator.Output(), "") << entry;
    }
}

TEST(XdgAutostart, UnwritableFolderLeavesItDisabled)
{
    TempFolder folder;
    // A plain file where the folder should be makes the write fail, and the entry then reads as
    // disabled.
    std::ofstream(folder / "autostart") << "a file, not a folder";
    XdgAutostart autostart(folder / "autostart", "/opt/orva87/orva87");
    autostart.SetAutostart(true);
    EXPECT_FALSE(autostart.IsAutostartEnabled());
}

} // namespace
