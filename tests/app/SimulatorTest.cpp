#include "platform/Folders.h"
#include "pagekit/TextCatalogue.h"

#include "support/SimulatorRun.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The items of the keyboard selector in a dump.
std::string SelectorItems(const SimulatorRun& sim, const std::string& dump)
{
    const std::string line = sim.DumpLine(dump, "control CDeviceCtrl id=53 ");
    return line.substr(line.find("items="));
}

// Runs the simulator with both keyboards (unless told) in a sandbox.
class Simulator : public testing::Test {
protected:
    int Run(const std::string& script, const std::string& emulator = "both", const std::string& display = "")
    {
        SimulatorOptions options;
        options.emulator = emulator;
        options.display = display;
        return sim_.Run(script, options);
    }

    int RunProgram(const std::string& program, const std::string& script)
    {
        SimulatorOptions options;
        options.emulator = "both";
        options.program = program;
        return sim_.Run(script, options);
    }

    std::string Path(const std::string& name) const { return sim_.Path(name); }

    SimulatorRun sim_;
};

TEST_F(Simulator, RunsAScriptThatPlugsDumpsAndQuits)
{
    const std::string script = "idle\n"
                               "unplug framed   # pulled out\n"
                               "task 3\n"
                               "idle\n"
                               "dump " + Path("after-removal.txt") + "\n"
                               "plug framed\n"
                               "task 2\n"
                               "idle 5000\n"
                               "dump " + Path("after-arrival.txt") + "\n"
                               "request legacy 0x12\n"
                               "png " + Path("window.png") + "\n"
                               "quit\n"
                               "dump " + Path("never.txt") + "\n";
    EXPECT_EQ(Run(script), 0) << sim_.Output();
    EXPECT_NE(sim_.Read("after-removal.txt").find("window \"ORVA 87\" visible=1 enabled=1"), std::string::npos);
    // The keyboard selector shows the unplugged keyboard absent, then back.
    EXPECT_EQ(SelectorItems(sim_, "after-removal.txt"), "items=[\"ORVA 87:attached\",\"ORVA 87 RGB:absent\"]");
    EXPECT_EQ(SelectorItems(sim_, "after-arrival.txt"), "items=[\"ORVA 87:attached\",\"ORVA 87 RGB:attached\"]");
    EXPECT_GT(fs::file_size(Path("window.png")), 0u);
    EXPECT_FALSE(fs::exists(Path("never.txt")));
    // The request report of the legacy keyboard is in the report log.
    EXPECT_NE(sim_.Read("reports.log").find("in:legacy 05 00 12 00"), std::string::npos) << sim_.Read("reports.log");
}

// The settings reset shows the wait dialog while the keyboard resets; the
// orderly close after it takes the dialog down before the main window, and
// the program ends cleanly (under the sanitizers too).
TEST_F(Simulator, QuitsCleanlyAfterTheSettingsReset)
{
    const std::string script = "idle\n"
                               "notify 127 2\n"
                               "answer 1\n"
                               "idle\n"
                               "quit\n";
    EXPECT_EQ(Run(script, "legacy"), 0) << sim_.Output();
    EXPECT_NE(sim_.Read("reports.log").find("set:legacy"), std::string::npos);
}

TEST_F(Simulator, AnswersTheMessageBoxAndTheClosePrompt)
{
    const std::string script = "idle\n"
                               "notify 127 2    # the settings reset asks first\n"
                               "dump " + Path("question.txt") + "\n"
                               "answer 2\n"
                               "dump " + Path("answered.txt") + "\n"
                               "tray command 200\n"
                               "prompt 2        # the close button ends the program\n"
                               "click 41\n"
                               "dump " + Path("never.txt") + "\n";
    EXPECT_EQ(Run(script), 0) << sim_.Output();
    EXPECT_NE(sim_.Read("question.txt").find("window \"MessageBox\" visible=1"), std::string::npos);
    EXPECT_EQ(sim_.Read("answered.txt").find("MessageBox"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("never.txt")));
    std::string stored;
    for (const auto& entry : fs::recursive_directory_iterator(Path("config"))) {
        if (entry.path().filename() == "settings.ini")
            stored = ReadFile(entry.path());
    }
    EXPECT_NE(stored.find("exit_mode=2"), std::string::npos) << stored;
}

// On a real X display, with and without a system tray: the close button's
// "hide to the tray" hides the window only where a tray icon can bring it
// back, and minimises it otherwise.
TEST_F(Simulator, ClosingToTheTrayLeavesAWayBack)
{
    Subprocess display("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(display.WaitForOutput("\n", 5s)) << "Xvfb did not start";
    const std::string name = ":" + display.Output().substr(0, display.Output().find('\n'));
    for (const bool tray : {true, false}) {
        std::unique_ptr<Subprocess> host;
        if (tray) {
            host = std::make_unique<Subprocess>(
                "/usr/bin/trayer",
                std::vector<std::string>{"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                                         "--height", "24"},
                std::vector<std::string>{"DISPLAY=" + name});
            // The tray host must own the tray selection before the program asks.
            std::this_thread::sleep_for(500ms);
        }
        const std::string script = "idle\n"
                                   "tray command 200\n"
                                   "prompt 1        # close hides to the tray\n"
                                   "click 41\n"
                                   "dump " + Path("closed.txt") + "\n"
                                   "tray click\n"
                                   "dump " + Path("back.txt") + "\n"
                                   "quit\n";
        EXPECT_EQ(Run(script, "legacy", name), 0) << "tray " << tray << "\n" << sim_.Output();
        const std::string closed = sim_.Read("closed.txt");
        EXPECT_NE(closed.find(tray ? "window \"ORVA 87\" visible=0" : "window \"ORVA 87\" visible=1"),
                  std::string::npos)
            << "tray " << tray << "\n" << closed.substr(0, closed.find('\n'));
        EXPECT_NE(sim_.Read("back.txt").find("window \"ORVA 87\" visible=1"), std::string::npos) << "tray " << tray;
    }
}

TEST_F(Simulator, AFailingCommandEndsWithStatusTwo)
{
    const struct {
        const char* script;
        const char* said;
    } cases[] = {
        {"frobnicate 1\n", "line 1 (frobnicate 1): unknown command; the commands are notify, click, choose"},
        {"idle\ntask many\n", "line 2 (task many): not a number: many"},
        {"plug keyboard-that-is-not-there\n", "no keyboard keyboard-that-is-not-there to plug"},
        {"click 9999\n", "no control 9999"},
        {"wait\n", "usage: wait <ms>"},
        {"end-within 50\n", "the program still runs after 50 ms"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.script), 2) << c.script;
        EXPECT_NE(sim_.Output().find(c.said), std::string::npos) << c.script << sim_.Output();
    }
}

// A key-map upload holds the window disabled for most of a second; a choice
// made meanwhile is carried out once it ends, as a user's click would be,
// not dropped by the disabled list.
TEST_F(Simulator, AChoiceWhileATaskHoldsTheWindowWaitsForIt)
{
    const std::string script = "idle\n"
                               "choose 46 3\n"
                               "idle\n"
                               "task 6\n"
                               "busy\n"
                               "choose 68 2\n"
                               "idle\n"
                               "dump " + Path("after.txt") + "\n"
                               "quit\n";
    ASSERT_EQ(Run(script, "legacy"), 0) << sim_.Output();
    EXPECT_NE(sim_.DumpLine("after.txt", "id=68 ").find(" sel=2 "), std::string::npos)
        << sim_.DumpLine("after.txt", "id=68 ");
}

TEST_F(Simulator, RefusesAnUnknownEmulatorChoice)
{
    EXPECT_EQ(Run("quit\n", "tandem"), 2);
}

// The simulator in a module folder of its own, so that a test can put
// something else in place of one shipped file. The program finds its data
// beside its own executable, so that is linked (or copied) in, and the shipped
// data is linked to the build's.
class PrivateModuleFolder {
public:
    explicit PrivateModuleFolder(const SimulatorRun& sim) : path_(sim.Home() / "module")
    {
        const fs::path shipped = TextToUtf8(GetModuleFolder());
        fs::create_directories(path_);
        std::error_code linkError;
        fs::create_hard_link(shipped / "orva87-sim", Program(), linkError);
        if (linkError)
            fs::copy_file(shipped / "orva87-sim", Program());
        for (const char* name : {"config.xml", "layouts", "skins", "db"}) {
            if (fs::exists(shipped / name))
                fs::create_symlink(shipped / name, path_ / name);
        }
        fs::create_directories(path_ / "language");
        for (const char* name : {"1033.lan", "2052.lan"})
            fs::create_symlink(shipped / "language" / name, path_ / "language" / name);
    }

    std::string Program() const { return (path_ / "orva87-sim").string(); }

    // Puts a FIFO in place of the shipped file name (relative to the folder).
    void MakeFifo(const std::string& name) const
    {
        fs::remove(path_ / name);
        ASSERT_EQ(::mkfifo((path_ / name).c_str(), 0600), 0);
    }

    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A FIFO in place of config.xml: no read waits for a writer that never comes.
// The start finishes, and the home page says that the keyboard configuration
// could not be read, naming the file, instead of "no keyboard connected".
TEST_F(Simulator, FifoAsConfigurationStartsAndSaysSo)
{
    PrivateModuleFolder module(sim_);
    module.MakeFifo("config.xml");
    const std::string dump = Path("home.txt");
    EXPECT_EQ(RunProgram(module.Program(), "idle\ndump " + dump + "\nquit\n"), 0);
    const std::string text = ReadFile(dump);
    std::atomic<int32_t> english{1033};
    const Text unreadable = TextCatalogue(GetModuleFolder(), english).LoadText(380);
    ASSERT_FALSE(unreadable.empty());
    EXPECT_NE(text.find(TextToUtf8(unreadable)), std::string::npos) << text;
    EXPECT_NE(text.find((module.Path() / "config.xml").string()), std::string::npos) << text;
    EXPECT_EQ(text.find(TextToUtf8(TextCatalogue(GetModuleFolder(), english).LoadText(61))), std::string::npos);
}

// A FIFO in place of the English language file: the start finishes, and the
// window shows the Chinese texts instead of none.
TEST_F(Simulator, FifoAsLanguageFileStartsWithTheOtherLanguage)
{
    PrivateModuleFolder module(sim_);
    module.MakeFifo("language/1033.lan");
    const std::string dump = Path("home.txt");
    EXPECT_EQ(RunProgram(module.Program(), "idle\ndump " + dump + "\nquit\n"), 0);
    const std::string text = ReadFile(dump);
    EXPECT_NE(text.find("请选择您的键盘"), std::string::npos) << text;
}

} // namespace
