/*
 * Tests the desktop-entry reader in four steps: splitting an Exec line into argument words,
 * deciding whether an entry is a shown application and which localized Name it gets, building the
 * XDG data-folder list from environment values, and scanning applications folders into one list
 * with one entry per id. The first three tests feed fixed text to a single function and compare
 * the result with a written-out answer. The last test builds a tree of files in a scratch folder
 * and checks the merged list.
 */
#include "keys/DesktopEntries.h"

#include "store/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each word is wrapped in brackets, so an empty list gives "" and an empty word still shows as
// "[]". One string comparison then checks both the word count and the content; for example {gedit,
// a b} becomes "[gedit][a b]".
std::string Words(const std::vector<Text>& words)
{
    std::string line;
    for (const Text& word : words)
        line += "[" + TextToUtf8(word) + "]";
    return line;
}

TEST(DesktopEntry, ExecLinesSplitAsTheDesktopDoes)
{
    struct Case {
        const char16_t* exec;
        const char* words; // "" for a malformed line
    };
    // Field codes such as %U, %F, %f and %i are dropped, not expanded: "--file=%f" keeps only
    // "--file=". "%%" becomes one '%'. Quotes keep spaces and backslash-escaped quotes inside one
    // word. An open quote, a lone '%', an unknown code like %z, an empty line, or a line left with
    // no words all give an empty result.
    const Case cases[] = {
        {u"gedit %U", "[gedit]"},
        {u"  vlc --started-from-file %F  ", "[vlc][--started-from-file]"},
        {u"\"/opt/my app/run\" \"a \\\"q\\\" b\" c", "[/opt/my app/run][a \"q\" b][c]"},
        {u"calc --rate=100%%", "[calc][--rate=100%]"},
        {u"app --file=%f --icon %i", "[app][--file=][--icon]"},
        {u"app \"unterminated", ""},
        {u"app %", ""},
        {u"app %z", ""},
        {u"", ""},
        {u"%U", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(ExecArguments(c.exec)), c.words) << TextToUtf8(c.exec);
}

TEST(DesktopEntry, OnlyShownApplicationsAreRead)
{
    struct Case {
        const char* name;
        const char* text;
        const char* locale;
        const char16_t* shown; // nullptr: not an application to list
    };
    // "zh_CN.UTF-8" picks Name[zh_CN] over Name[zh]. "zh_TW" falls back to Name[zh], and "en_US"
    // with only Name[de] falls back to the plain Name. "\s" reads as a space. Entries with
    // NoDisplay or Hidden set, a Type other than Application, no Exec, an Exec that fails to
    // split, or a first group that is not [Desktop Entry] are all refused.
    const Case cases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nName=Files\nExec=nautilus\nIcon=folder\n", "en_US", u"Files"},
        {"localized", "[Desktop Entry]\nName=Files\nName[zh]=文件\nName[zh_CN]=文件管理\nType=Application\nExec=n\n",
            "zh_CN.UTF-8", u"文件管理"},
        {"language only", "[Desktop Entry]\nName=Files\nName[zh]=文件\nType=Application\nExec=n\n", "zh_TW", u"文件"},
        {"other language", "[Desktop Entry]\nName=Files\nName[de]=Dateien\nType=Application\nExec=n\n", "en_US",
            u"Files"},
        {"escaped name", "[Desktop Entry]\nName=A\\sB\nType=Application\nExec=n\n", "", u"A B"},
        {"hidden", "[Desktop Entry]\nName=X\nType=Application\nExec=x\nNoDisplay=true\n", "", nullptr},
        {"removed", "[Desktop Entry]\nName=X\nType=Application\nExec=x\nHidden=true\n", "", nullptr},
        {"link", "[Desktop Entry]\nName=X\nType=Link\nURL=https://example.com\n", "", nullptr},
        {"no exec", "[Desktop Entry]\nName=X\nType=Application\n", "", nullptr},
        {"bad exec", "[Desktop Entry]\nName=X\nType=Application\nExec=\"x\n", "", nullptr},
        {"action group only", "[Desktop Action new]\nName=X\nType=Application\nExec=x\n", "", nullptr},
        {"main group after another", "[Other]\nA=1\n[Desktop Entry]\nName=X\nType=Application\nExec=x\n", "",
            nullptr},
        {"action group does not override",
            "[Desktop Entry]\nName=X\nType=Application\nExec=x --main\n[Desktop Action a]\nExec=x --a\nName=Y\n", "",
            u"X"},
        {"binary", "\x00\xff\x01[", "", nullptr},
    };
    for (const Case& c : cases) {
        DesktopEntry entry;
        const bool shown = ParseDesktopEntry(c.text, c.locale, entry);
        EXPECT_EQ(shown, c.shown != nullptr) << c.name;
        // The name is compared only when both the parse and the case agree the entry is shown, so
        // a wrong verdict is reported once.
        if (shown && c.shown) {
            EXPECT_EQ(entry.name, c.shown) << c.name;
        }
    }
    // This re-reads case 12 to check that Exec also came from the main group, kept as its raw text
    // rather than split, and was not replaced by the action group's "x --a".
    DesktopEntry entry;
    ASSERT_TRUE(ParseDesktopEntry(cases[12].text, "", entry));
    EXPECT_EQ(entry.exec, u"x --main");
}

TEST(DesktopEntry, DataFoldersFollowTheEnvironment)
{
    // With nothing set, the user folder is home plus "/.local/share", followed by the default
    // system folders.
    EXPECT_EQ(XdgDataFolders(nullptr, nullptr, "/home/u"),
        (std::vector<std::string>{"/home/u/.local/share", "/usr/local/share", "/usr/share"}));
    // Empty and relative entries are dropped, and so is the second "/a". The data-home value comes
    // first.
    EXPECT_EQ(XdgDataFolders("/d", "/a::relative:/b:/a", "/home/u"), (std::vector<std::string>{"/d", "/a", "/b"}));
    // Empty strings count as unset, and without a home folder no user folder is added.
    EXPECT_EQ(XdgDataFolders("", "", nullptr), (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
}

// The user's own entry hides the system's one of the same id, sub-folders make
// ids with '-', and what is not a regular file is passed over.
TEST(DesktopEntry, InstalledApplicationsAreListedByNameOncePerId)
{
    ScratchFolder scratch;
    const fs::path root = TextToUtf8(scratch.AsText());
    const auto write = [&](const fs::path& file, const std::string& name) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=run-" << name << "\n";
    };
    // The home copy of editor.desktop should hide the system copy. kde/calc.desktop gets the id
    // kde-calc.desktop and so clashes with the file of that name, which leaves one survivor of
    // either name. notes.txt and a folder ending in .desktop are skipped, which leaves three
    // entries.
    write(root / "home/applications/editor.desktop", "My editor");
    write(root / "sys/applications/editor.desktop", "System editor");
    write(root / "sys/applications/kde/calc.desktop", "calculator");
    write(root / "sys/applications/kde-calc.desktop", "Shadowed calc");
    write(root / "sys/applications/Browser.desktop", "Browser");
    write(root / "sys/applications/notes.txt", "Notes");
    fs::create_directories(root / "sys/applications/folder.desktop");
    const std::vector<DesktopEntry> list =
        InstalledApplications({(root / "home").string(), (root / "sys").string(), "/nonexistent"}, "en_US");
    std::vector<std::string> names;
    for (const DesktopEntry& entry : list)
        names.push_back(TextToUtf8(entry.name));
    ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
    // The expected order puts "Browser" before both calc names and "My editor" last, so lower-case
    // "calculator" is expected to sort ahead of "My editor".
    EXPECT_EQ(names[0], "Browser");
    EXPECT_EQ(names[2], "My editor");
    EXPECT_TRUE(names[1] == "calculator" || names[1] == "Shadowed calc");
    EXPECT_EQ(list[2].path, (root / "home/applications/editor.desktop").string());
}

} // namespace
