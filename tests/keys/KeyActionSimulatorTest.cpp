#include "KeySimulatorSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using Remap = std::vector<std::pair<int, int>>; // key, value

// Every remap table the legacy keyboard held, in order, as the reports of the
// emulator's log left it.
std::vector<Remap> RemapTables(const std::vector<ReportLine>& reports)
{
    std::vector<Remap> tables;
    ReplayLegacy(reports, [&](const KeyboardState& state) {
        Remap table;
        for (const auto& entry : state.remapTable)
            table.emplace_back(entry.keyCode, entry.value);
        if (tables.empty() || tables.back() != table)
            tables.push_back(std::move(table));
    });
    return tables;
}

void WriteProgram(const fs::path& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// The line a stand-in program started detached writes: it may still be
// running when the simulator has ended.
std::string ReadWritten(const fs::path& path)
{
    std::string text = ReadFile(path);
    for (int tries = 0; tries < 100 && (text.empty() || text.back() != '\n'); ++tries) {
        std::this_thread::sleep_for(50ms);
        text = ReadFile(path);
    }
    return text;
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
    auto png = [&](const std::string& name, const std::string& window = "") { return PngLine(locale, name, window); };
    SimulatorRun sim;
    fs::create_directories(sim.Path("data/applications"));
    fs::create_directories(sim.Path("system"));
    fs::create_directories(sim.Path("bin"));
    std::ofstream(sim.Path("data/applications/org.example.Standin.desktop"))
        << "[Desktop Entry]\nType=Application\nName=Stand-in\nName[zh_CN]=替身程序\nIcon=utilities-terminal\n"
           "Exec=orva-standin --from-key %U\n";
    WriteProgram(sim.Path("bin/orva-standin"), "echo \"$@\" >> '" + sim.Path("started.txt") + "'");
    WriteProgram(sim.Path("bin/xdg-open"), "echo \"$1\" >> '" + sim.Path("opened.txt") + "'");
    const std::string script = "idle\n"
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
                               "menu 612\n" +
                               png("dialog-program", "CustomKeyDlg") +
                               "dialog choose 37 0\n"
                               "dialog click 44\n"
                               "idle\n"
                               "key 64 5 right\n"
                               "menu 613\n"
                               "dialog edit 41 not an address\n"
                               "dialog click 44\n"
                               "dump " + sim.Path("refused.txt") + "\n"
                               "answer 1\n"
                               "dialog edit 41 example.org/page\n" +
                               png("dialog-web", "CustomKeyDlg") +
                               "dialog click 44\n"
                               "idle\n"
                               "key 64 6 right\n"
                               "menu 614\n"
                               "dialog edit 42 Kind regards,\\nthe team\n" +
                               png("dialog-text", "CustomKeyDlg") +
                               "dialog click 44\n"
                               "idle\n"
                               "key 64 7 right\n"
                               "menu 615\n" +
                               png("dialog-profile", "CustomKeyDlg") +
                               "dialog choose 37 0\n"
                               "dialog click 44\n"
                               "idle\n"
                               "key 64 8 right\n"
                               "menu 611\n"
                               "idle\n" +
                               png("key-page-actions") +
                               "dump " + sim.Path("assigned.txt") + "\n"
                               "request legacy 1\n"
                               "request legacy 2\n"
                               "request legacy 4\n"
                               "idle\n"
                               "dump " + sim.Path("switched.txt") + "\n"
                               "quit\n";
    SimulatorOptions options;
    options.locale = locale;
    options.programsFolder = sim.Path("bin");
    options.environment = {"XDG_DATA_DIRS=" + sim.Path("system")};
    ASSERT_EQ(sim.Run(script, options), 0) << sim.Output();

    const std::string refused = sim.Read("refused.txt");
    EXPECT_NE(refused.find("window \"MessageBox\" visible=1"), std::string::npos) << refused;

    const std::string assigned = sim.Read("assigned.txt");
    if (english) {
        for (const char* mark : {"4:\"Launch program\"/\"Stand-in\"", "5:\"Open web page\"/\"example.org/page\"",
                                 "6:\"Paste text\"/\"Kind regards,\u2026\"", "7:\"Switch profile\"/\"Profile 2\"",
                                 "8:\"Disabled\"/\"\""})
            EXPECT_NE(assigned.find(mark), std::string::npos) << mark << "\n" << assigned;
    } else {
        EXPECT_NE(assigned.find("4:\"启动程序\"/\"替身程序\""), std::string::npos) << assigned;
    }

    // The keyboard held the actions by their row ids, then profile 2's keys.
    const std::vector<Remap> tables = RemapTables(sim.Reports());
    const Remap actions{{4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 1}};
    EXPECT_NE(std::find(tables.begin(), tables.end(), actions), tables.end());
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables.back(), (Remap{{9, 5}})) << sim.Output();

    EXPECT_EQ(ReadWritten(sim.Path("started.txt")), "--from-key\n") << sim.Output();
    EXPECT_EQ(ReadWritten(sim.Path("opened.txt")), "http://www.example.org/page\n");
    const std::string switched = sim.Read("switched.txt");
    EXPECT_NE(sim.DumpLine("switched.txt", "id=63 ").find(" sel=1"), std::string::npos) << switched;
    EXPECT_NE(switched.find("picture 64 marked=[9:"), std::string::npos) << switched;
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyActionSimulator, testing::Values("en_US.UTF-8", "zh_CN.UTF-8"));

// An export the program cannot write says so with the path, and a FIFO given
// as the file to import does not freeze the window. (Writing over a FIFO is
// refused by the document layer; the save dialog first asks to replace it.)
TEST(FileProblemSimulator, FailedExportIsShownAndAFifoIsRefused)
{
    SimulatorRun sim;
    ASSERT_EQ(mkfifo(sim.Path("pipe").c_str(), 0600), 0);
    const std::string missing = sim.Path("missing/macro.xml");
    const std::string script = "idle\n"
                               "choose 46 2\n"
                               "click 95\n"
                               "click 108\n"
                               "press a\n"
                               "release a\n"
                               "click 109\n"
                               "click 99\n"
                               "file " + missing + "\n"
                               "dump " + sim.Path("missing.txt") + "\n"
                               "answer 1\n"
                               "click 98\n"
                               "file " + sim.Path("pipe") + "\n"
                               "dump " + sim.Path("imported.txt") + "\n"
                               "quit\n";
    SimulatorOptions options;
    options.locale = "en_US.UTF-8";
    ASSERT_EQ(sim.Run(script, options), 0) << sim.Output();

    const std::string told = sim.Read("missing.txt");
    EXPECT_NE(told.find("window \"MessageBox\" visible=1"), std::string::npos) << told;
    EXPECT_NE(told.find(missing), std::string::npos) << told;
    EXPECT_TRUE(fs::is_fifo(sim.Path("pipe")));
    // The import was refused at once and the window went on: one macro, as before.
    const std::string imported = sim.Read("imported.txt");
    EXPECT_NE(imported.find("id=85 text=\"\" visible=1 enabled=1 rect="), std::string::npos) << imported;
    EXPECT_EQ(imported.find("MessageBox\" visible=1"), std::string::npos) << imported;
}

} // namespace
