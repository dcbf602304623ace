#include "device/KeyboardFirmware.h"
#include "platform/Folders.h"

#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Remap = std::vector<std::pair<int, int>>; // key, value

// Every remap table the legacy keyboard held, in order, as the reports of the
// emulator's log left it.
std::vector<Remap> RemapTables(const std::string& log)
{
    KeyboardFirmware firmware(KeyboardGeneration::Legacy, 0x0100);
    std::vector<Remap> tables;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string time, direction;
        words >> time >> direction;
        std::vector<uint8_t> bytes;
        for (std::string hex; words >> hex;)
            bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        if (direction == "set:legacy")
            firmware.OnFeatureReport(bytes);
        else if (direction == "out:legacy")
            firmware.OnOutputReport(bytes);
        else
            continue;
        Remap table;
        for (const auto& entry : firmware.State().remapTable)
            table.emplace_back(entry.keyCode, entry.value);
        if (tables.empty() || tables.back() != table)
            tables.push_back(std::move(table));
    }
    return tables;
}

void WriteProgram(const fs::path& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

std::vector<std::string> SimEnvironment(const TempFolder& home, const std::string& locale)
{
    const char* path = std::getenv("PATH");
    return {"HOME=" + home.Path().string(), "XDG_CONFIG_HOME=" + (home / "config"),
            "XDG_DATA_HOME=" + (home / "data"), "XDG_DATA_DIRS=" + (home / "system"),
            "XDG_RUNTIME_DIR=" + (home / "run"), "PATH=" + (home / "bin") + ":" + (path ? path : "/usr/bin:/bin"),
            "QT_QPA_PLATFORM=offscreen", "ORVA87_EMULATOR=legacy", "LANG=" + locale, "LC_ALL=" + locale,
            "ORVA87_EMULATOR_LOG=" + (home / "reports.log"), "ORVA87_AUTOMATION=" + (home / "script.txt")};
}

void PrepareHome(const TempFolder& home)
{
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(home / "bin");
    fs::create_directories(home / "system");
}

// The whole program: the key menu and the custom key dialog put a program, a
// web address, a text, a profile switch and "disabled" on five keys of
// profile 1; the keyboard holds their row ids; its requests start the
// program through its desktop entry, open the address, and switch to profile
// 2, whose key map then goes to the keyboard.
class KeyActionSimulator : public testing::TestWithParam<const char*> {};

TEST_P(KeyActionSimulator, PcSideActionsAreAssignedUploadedAndRun)
{
    const std::string locale = GetParam();
    const bool english = locale.rfind("en", 0) == 0;
    const char* artifacts = std::getenv("ORVA_TEST_ARTIFACTS");
    auto png = [&](const std::string& name, const std::string& window = "") {
        if (!artifacts)
            return std::string();
        return "png " + std::string(artifacts) + "/sim-" + name + "-" + (english ? "1033" : "2052") + ".png"
            + (window.empty() ? "" : " " + window) + "\n";
    };
    TempFolder home;
    PrepareHome(home);
    fs::create_directories(home / "data/applications");
    std::ofstream(home / "data/applications/org.example.Standin.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in\nName[zh_CN]=替身程序\nIcon=utilities-terminal\n"
           "Exec=orva-standin --from-key %U\n";
    WriteProgram(home / "bin/orva-standin", "echo \"$@\" >> '" + (home / "started.txt") + "'");
    WriteProgram(home / "bin/xdg-open", "echo \"$1\" >> '" + (home / "opened.txt") + "'");
    // The menu and the dialog open modally from the window's own turn: the
    // script lets real time pass for them to appear.
    const std::string script = "idle\n"
                               "wait 200\n"
                               "idle\n"
                               // Profile 2 gets B on key 9, then profile 1 is chosen again.
                               "choose 63 1\n"
                               "idle\n"
                               "key 64 9\n"
                               "pick 5\n"
                               "idle\n"
                               "choose 63 0\n"
                               "idle\n"
                               "key 64 4 right\n" +
                               png("key-menu-actions", "Menu Window") +
                               "menu 612\n"
                               "wait 1000\n" +
                               png("dialog-program", "CustomKeyDlg") +
                               "dialog choose 37 0\n"
                               "dialog click 44\n"
                               "wait 100\n"
                               "idle\n"
                               "key 64 5 right\n"
                               "menu 613\n"
                               "wait 1000\n"
                               "dialog edit 41 not an address\n"
                               "dialog click 44\n"
                               "wait 1000\n"
                               "dump " + (home / "refused.txt") + "\n"
                               "answer 1\n"
                               "wait 500\n"
                               "dialog edit 41 example.org/page\n" +
                               png("dialog-web", "CustomKeyDlg") +
                               "dialog click 44\n"
                               "wait 100\n"
                               "idle\n"
                               "key 64 6 right\n"
                               "menu 614\n"
                               "wait 1000\n"
                               "dialog edit 42 Kind regards,\\nthe team\n" +
                               png("dialog-text", "CustomKeyDlg") +
                               "dialog click 44\n"
                               "wait 100\n"
                               "idle\n"
                               "key 64 7 right\n"
                               "menu 615\n"
                               "wait 1000\n" +
                               png("dialog-profile", "CustomKeyDlg") +
                               "dialog choose 37 0\n"
                               "dialog click 44\n"
                               "wait 100\n"
                               "idle\n"
                               "key 64 8 right\n"
                               "menu 611\n"
                               "wait 1000\n"
                               "idle\n" +
                               png("key-page-actions") +
                               "dump " + (home / "assigned.txt") + "\n"
                               "request legacy 1\n"
                               "request legacy 2\n"
                               "wait 300\n"
                               "request legacy 4\n"
                               "wait 300\n"
                               "idle\n"
                               "dump " + (home / "switched.txt") + "\n"
                               "quit\n";
    std::ofstream(home / "script.txt") << script;
    Subprocess sim(TextToUtf8(GetModuleFolder()) + "orva87-sim", {}, SimEnvironment(home, locale));
    ASSERT_EQ(sim.Wait(60s), 0) << sim.Output();

    const std::string refused = ReadFile(home / "refused.txt");
    EXPECT_NE(refused.find("window \"MessageBox\" visible=1"), std::string::npos) << refused;

    const std::string assigned = ReadFile(home / "assigned.txt");
    if (english) {
        for (const char* mark : {"4:\"Launch program\"/\"Stand-in\"", "5:\"Open web page\"/\"example.org/page\"",
                                 "6:\"Paste text\"/\"Kind regards,\u2026\"", "7:\"Switch profile\"/\"Profile 2\"",
                                 "8:\"Disabled\"/\"\""})
            EXPECT_NE(assigned.find(mark), std::string::npos) << mark << "\n" << assigned;
    } else {
        EXPECT_NE(assigned.find("4:\"启动程序\"/\"替身程序\""), std::string::npos) << assigned;
    }

    // The keyboard held the actions by their row ids, then profile 2's keys.
    const std::vector<Remap> tables = RemapTables(ReadFile(home / "reports.log"));
    const Remap actions{{4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 1}};
    EXPECT_NE(std::find(tables.begin(), tables.end(), actions), tables.end());
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables.back(), (Remap{{9, 5}}));

    EXPECT_EQ(ReadFile(home / "started.txt"), "--from-key\n");
    EXPECT_EQ(ReadFile(home / "opened.txt"), "http://www.example.org/page\n");
    const std::string switched = ReadFile(home / "switched.txt");
    EXPECT_NE(switched.find("id=63 text=\"\" visible=1 enabled=1 rect=60,90,260,719 sel=1"), std::string::npos)
        << switched;
    EXPECT_NE(switched.find("picture 64 marked=[9:"), std::string::npos) << switched;
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyActionSimulator, testing::Values("en_US.UTF-8", "zh_CN.UTF-8"));

// An export the program cannot write says so with the path, and a FIFO given
// as the file to import does not freeze the window. (Writing over a FIFO is
// refused by the document layer; the save dialog first asks to replace it.)
TEST(FileProblemSimulator, FailedExportIsShownAndAFifoIsRefused)
{
    TempFolder home;
    PrepareHome(home);
    ASSERT_EQ(mkfifo((home / "pipe").c_str(), 0600), 0);
    const std::string missing = home / "missing/macro.xml";
    const std::string script = "idle\n"
                               "choose 46 2\n"
                               "click 95\n"
                               "click 108\n"
                               "press a\n"
                               "release a\n"
                               "click 109\n"
                               "click 99\n"
                               "wait 1000\n"
                               "file " + missing + "\n"
                               "wait 1000\n"
                               "dump " + (home / "missing.txt") + "\n"
                               "answer 1\n"
                               "wait 500\n"
                               "click 98\n"
                               "wait 1000\n"
                               "file " + (home / "pipe") + "\n"
                               "wait 1000\n"
                               "dump " + (home / "imported.txt") + "\n"
                               "quit\n";
    std::ofstream(home / "script.txt") << script;
    Subprocess sim(TextToUtf8(GetModuleFolder()) + "orva87-sim", {}, SimEnvironment(home, "en_US.UTF-8"));
    ASSERT_EQ(sim.Wait(60s), 0) << sim.Output();

    const std::string told = ReadFile(home / "missing.txt");
    EXPECT_NE(told.find("window \"MessageBox\" visible=1"), std::string::npos) << told;
    EXPECT_NE(told.find(missing), std::string::npos) << told;
    EXPECT_TRUE(fs::is_fifo(home / "pipe"));
    // The import was refused at once and the window went on: one macro, as before.
    const std::string imported = ReadFile(home / "imported.txt");
    EXPECT_NE(imported.find("id=85 text=\"\" visible=1 enabled=1 rect="), std::string::npos) << imported;
    EXPECT_EQ(imported.find("MessageBox\" visible=1"), std::string::npos) << imported;
}

} // namespace
