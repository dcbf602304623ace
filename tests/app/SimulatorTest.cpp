#include "platform/Folders.h"

#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the simulator in a private home with the given script.
class Simulator : public testing::Test {
protected:
    int Run(const std::string& script, const std::string& emulator = "both")
    {
        std::ofstream(home_ / "script.txt") << script;
        fs::create_directories(home_ / "run");
        fs::permissions(home_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        const std::vector<std::string> env = {
            "HOME=" + home_.Path().string(),
            "XDG_CONFIG_HOME=" + (home_ / "config"),
            "XDG_DATA_HOME=" + (home_ / "data"),
            "XDG_RUNTIME_DIR=" + (home_ / "run"),
            "QT_QPA_PLATFORM=offscreen",
            "ORVA87_EMULATOR=" + emulator,
            "ORVA87_EMULATOR_LOG=" + (home_ / "reports.log"),
            "ORVA87_AUTOMATION=" + (home_ / "script.txt"),
        };
        Subprocess sim(TextToUtf8(GetModuleFolder()) + "orva87-sim", {}, env);
        return sim.Wait(30s);
    }

    TempFolder home_;
};

TEST_F(Simulator, RunsAScriptThatPlugsDumpsAndQuits)
{
    const std::string script = "idle\n"
                               "unplug framed   # pulled out\n"
                               "task 3\n"
                               "idle\n"
                               "dump " + (home_ / "after-removal.txt") + "\n"
                               "plug framed\n"
                               "task 2\n"
                               "idle 5000\n"
                               "request legacy 0x12\n"
                               "png " + (home_ / "window.png") + "\n"
                               "quit\n"
                               "dump " + (home_ / "never.txt") + "\n";
    EXPECT_EQ(Run(script), 0);
    EXPECT_NE(ReadFile(home_ / "after-removal.txt").find("window \"ORVA 87\" visible=1 enabled=1"), std::string::npos);
    EXPECT_GT(fs::file_size(home_ / "window.png"), 0u);
    EXPECT_FALSE(fs::exists(home_ / "never.txt"));
    // The request report of the legacy keyboard is in the report log.
    EXPECT_NE(ReadFile(home_ / "reports.log").find("in:legacy 05 00 12 00"), std::string::npos)
        << ReadFile(home_ / "reports.log");
}

TEST_F(Simulator, AnswersTheMessageBoxAndTheClosePrompt)
{
    const std::string script = "idle\n"
                               "notify 127 2    # the settings reset asks first\n"
                               "wait 300\n"
                               "dump " + (home_ / "question.txt") + "\n"
                               "answer 2\n"
                               "wait 100\n"
                               "dump " + (home_ / "answered.txt") + "\n"
                               "tray command 200\n"
                               "wait 300\n"
                               "prompt 2        # the close button ends the program\n"
                               "wait 100\n"
                               "click 41\n"
                               "wait 3000\n"
                               "dump " + (home_ / "never.txt") + "\n";
    EXPECT_EQ(Run(script), 0);
    EXPECT_NE(ReadFile(home_ / "question.txt").find("window \"MessageBox\" visible=1"), std::string::npos);
    EXPECT_EQ(ReadFile(home_ / "answered.txt").find("MessageBox"), std::string::npos);
    EXPECT_FALSE(fs::exists(home_ / "never.txt"));
    std::string stored;
    for (const auto& entry : fs::recursive_directory_iterator(home_ / "config")) {
        if (entry.path().filename() == "settings.ini")
            stored = ReadFile(entry.path());
    }
    EXPECT_NE(stored.find("exit_mode=2"), std::string::npos) << stored;
}

TEST_F(Simulator, AFailingCommandEndsWithStatusTwo)
{
    const struct {
        const char* script;
    } cases[] = {{"frobnicate 1\n"}, {"task many\n"}, {"plug keyboard-that-is-not-there\n"}, {"click 9999\n"}};
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.script), 2) << c.script;
}

TEST_F(Simulator, RefusesAnUnknownEmulatorChoice)
{
    EXPECT_EQ(Run("quit\n", "tandem"), 2);
}

} // namespace
