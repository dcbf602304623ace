#include "support/SimulatorRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>

namespace {

// What is open when a script ends.
struct OpenThing {
    const char* name;
    const char* emulator;
    const char* script;
};

// How the script ends: quit (status 0) or a failing line (status 2).
struct Ending {
    const char* name;
    const char* line;
    int status;
};

const OpenThing kOpen[] = {
    {"OpenFileDialog", "legacy", "choose 46 2\nclick 98\n"},
    {"SaveFileDialog", "legacy", "choose 46 2\nclick 95\nclick 99\n"},
    {"InformationBox", "legacy", "choose 46 2\nclick 99\n"},
    {"MessageBox", "legacy", "notify 127 2\n"},
    {"ClosePrompt", "legacy", "tray command 200\n"},
    {"CustomKeyDialog", "legacy", "choose 46 1\nidle\nkey 64 5 right\nmenu 608\n"},
    {"MessageBoxOverCustomKeyDialog", "legacy", "choose 46 1\nidle\nkey 64 5 right\nmenu 608\ndialog click 44\n"},
    {"WaitDialogOfFramedReset", "framed", "click 127\nanswer 1\n"},
    {"SettingsResetAnswered", "framed", "notify 127 2\nanswer 1\n"},
    {"PopupMenu", "legacy", "choose 46 1\nidle\nkey 64 5 right\n"},
    {"InPlaceRename", "legacy", "choose 46 2\nclick 95\nclick 100\n"},
    {"RenameRefusedBox", "legacy", "choose 46 2\nclick 95\nedit 85\n"},
    {"RenameRefusedBoxAnswered", "legacy", "choose 46 2\nclick 95\nedit 85\nanswer 1\nidle\n"},
};

const Ending kEndings[] = {
    {"Quit", "quit\n", 0},
    {"FailingLine", "frobnicate\n", 2},
};

void PrintTo(const OpenThing& open, std::ostream* out)
{
    *out << open.name;
}

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class ScriptEnding : public testing::TestWithParam<std::tuple<OpenThing, Ending>> {};

// Whatever is open, the windows close as cancelled, their loops return, and
// the program ends with the status of the script: no signal, no sanitizer
// report (the program is built with them), nothing stored on the way.
TEST_P(ScriptEnding, ClosesWhatIsOpenAndEndsWithTheScriptsStatus)
{
    const auto& [open, ending] = GetParam();
    SimulatorRun sim;
    SimulatorOptions options;
    options.emulator = open.emulator;
    const std::string script = std::string("idle\n") + open.script + "dump " + sim.Path("open.txt") + "\n" + ending.line;
    EXPECT_EQ(sim.Run(script, options), ending.status) << sim.Output();
    EXPECT_EQ(sim.Output().find("Sanitizer"), std::string::npos) << sim.Output();
    EXPECT_EQ(sim.Output().find("runtime error"), std::string::npos) << sim.Output();
    // The script got as far as its last line.
    EXPECT_TRUE(std::filesystem::exists(sim.Path("open.txt"))) << sim.Output();
    if (ending.status == 0) {
        EXPECT_EQ(sim.Output().find("automation:"), std::string::npos) << sim.Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Everything, ScriptEnding, testing::Combine(testing::ValuesIn(kOpen), testing::ValuesIn(kEndings)),
                         [](const testing::TestParamInfo<ScriptEnding::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// A rename left open when the script ends stores nothing: the list keeps
// the name the macro had.
TEST(ScriptEndingStores, AnOpenRenameIsDropped)
{
    SimulatorRun sim;
    ASSERT_EQ(sim.Run("idle\nchoose 46 2\nclick 95\ndump " + sim.Path("before.txt") + "\nclick 100\nquit\n"), 0)
        << sim.Output();
    const std::string before = sim.DumpLine("before.txt", " id=85 ");
    ASSERT_NE(before.find("items=["), std::string::npos) << before;
    ASSERT_EQ(sim.Run("idle\nchoose 46 2\ndump " + sim.Path("after.txt") + "\nquit\n"), 0) << sim.Output();
    const std::string after = sim.DumpLine("after.txt", " id=85 ");
    EXPECT_EQ(after.substr(after.find("items=")), before.substr(before.find("items="))) << after;
}

} // namespace
