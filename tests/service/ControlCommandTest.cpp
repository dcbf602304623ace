/*
 * End-to-end tests run the orva87-sim program in a private temporary home, with the emulated
 * legacy keyboard and a report log, and drive it through its command line. Each run returns an
 * exit code plus standard output and standard error. The fixture learns through gdbus whether the
 * service name has an owner and which process it is, so the service can be started, waited for and
 * killed by process id. The logged reports are counted to see how many key-map uploads finished.
 */
#include "platform/Folders.h"

#include "support/SimulatorRun.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Outcome {
    // Stays -1 until Run stores what Wait returned.
    int code = -1;
    std::string out;
    std::string err;
};

// The simulator program in a private home, on the test's private session bus,
// and its command line run as a user runs it.
class ControlCommand : public testing::Test {
protected:
    ControlCommand()
    {
        // The runtime folder gets owner-only permissions, as the XDG base directory rules require
        // of XDG_RUNTIME_DIR.
        fs::create_directories(home_ / "run");
        fs::permissions(home_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    }

    // Stops the program even when a test fails partway.
    ~ControlCommand() override { StopProgram(); }

    std::vector<std::string> Environment() const
    {
        // Config, data and runtime folders all point into the temporary home, so nothing lands in
        // the user's real folders; ORVA_TEST_STDERR names the file that Run's shell wrapper sends
        // standard error to.
        std::vector<std::string> env = {
            "HOME=" + home_.Path().string(),
            "XDG_CONFIG_HOME=" + (home_ / "config"),
            "XDG_DATA_HOME=" + (home_ / "data"),
            "XDG_RUNTIME_DIR=" + (home_ / "run"),
            "QT_QPA_PLATFORM=offscreen",
            "ORVA87_EMULATOR=legacy",
            "ORVA87_EMULATOR_LOG=" + (home_ / "reports.log"),
            "ORVA_TEST_STDERR=" + (home_ / "stderr.txt"),
        };
        const std::vector<std::string> offline = OfflineEnvironment();
        env.insert(env.end(), offline.begin(), offline.end());
        return env;
    }

    static std::string Simulator() { return TextToUtf8(GetModuleFolder()) + "orva87-sim"; }

    Outcome Run(const std::vector<std::string>& args)
    {
        // sh gets the program as $0 and the arguments as $@; exec replaces the shell, so the exit
        // code is the program's own, while standard error goes to a file that is read apart from
        // standard output.
        std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" 2>\"$ORVA_TEST_STDERR\"", Simulator()};
        shellArgs.insert(shellArgs.end(), args.begin(), args.end());
        Subprocess command("/bin/sh", shellArgs, Environment());
        Outcome outcome;
        outcome.code = command.Wait(40s);
        outcome.out = command.Output();
        outcome.err = ReadFile(home_ / "stderr.txt");
        return outcome;
    }

    // Asks the bus itself, so that no second program is started.
    static std::string Bus(const std::string& method, const std::string& argument)
    {
        Subprocess gdbus("/usr/bin/gdbus", {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                                            "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus." + method,
                                            argument});
        // The result of Wait is ignored: a failed call leaves output that cannot equal the
        // expected reply, so ServiceRunning then reads false.
        gdbus.Wait(10s);
        return gdbus.Output();
    }
    static bool ServiceRunning() { return Bus("NameHasOwner", "org.orva87.Keyboard") == "(true,)\n"; }

    void StartProgram()
    {
        // Started with no arguments, which parses as run; the gdbus wait returns nonzero unless
        // the bus name appears within 30 s, and the outer 40 s limit covers gdbus itself.
        program_ = std::make_unique<Subprocess>(Simulator(), std::vector<std::string>{}, Environment());
        Subprocess wait("/usr/bin/gdbus", {"wait", "--session", "--timeout", "30", "org.orva87.Keyboard"});
        ASSERT_EQ(wait.Wait(40s), 0);
    }

    // Ends the program, also one that a command started and left running.
    void StopProgram()
    {
        const std::string reply = Bus("GetConnectionUnixProcessID", "org.orva87.Keyboard");
        // A reply such as "(uint32 4321,)" leaves "4321,)" after the space, and stoi stops at the
        // comma, giving 4321.
        if (const size_t space = reply.find(' '); reply.starts_with("(uint32 ") && space != std::string::npos) {
            const pid_t pid = std::stoi(reply.substr(space + 1));
            ::kill(pid, SIGKILL);
        }
        program_.reset();
        // Polls up to 100 × 50 ms, about 5 s, until the bus name is released, so the next test
        // does not find the old program.
        for (int i = 0; i < 100 && ServiceRunning(); ++i)
            std::this_thread::sleep_for(50ms);
    }

    // Key-map uploads the emulated keyboard has taken in whole: each ends
    // with this report.
    size_t KeyMapUploads() const
    {
        std::istringstream lines(ReadFile(home_ / "reports.log"));
        size_t count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.find(" set:legacy 07 FE DC BA 00 ") != std::string::npos;
        return count;
    }

    TempFolder home_;
    std::unique_ptr<Subprocess> program_;
};

struct CommandCase {
    std::vector<std::string> args;
    int code;
    // Found with find, so an empty fragment matches any output.
    const char* out; // a part of standard output
    const char* err; // a part of standard error
};

TEST_F(ControlCommand, CommandsAgainstARunningProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The export case runs before the import of the same file, so the order of cases matters.
    const std::string exported = home_ / "exported.xml";
    // A folder with a file-like name, for the import case that must refuse anything other than a
    // regular file.
    fs::create_directories(home_ / "folder.xml");
    // The exit codes used here are 0 for success, 1 for a request the program refused, and 2 for a
    // line the parser rejected, which also prints the usage.
    const std::vector<CommandCase> cases = {
        {{"--status"}, 0, "Keyboard: ", ""},
        {{"--status", "--json"}, 0, "\"connected\":true", ""},
        {{"--list-profiles"}, 0, "\t*\n", ""},
        {{"--profile", "2"}, 0, "", ""},
        {{"--status"}, 0, "Profile: 2 ", ""},
        {{"--profile", "No such profile"}, 1, "", "no profile is named \"No such profile\""},
        {{"--profile", "0"}, 1, "", "there is no profile"},
        {{"--profile", "-5"}, 1, "", "there is no profile"},
        {{"--light", "no such mode"}, 1, "", "no light mode is named"},
        {{"--brightness", "100000"}, 1, "", "goes from 0 to"},
        {{"--export", "1", exported}, 0, "", ""},
        {{"--import", home_ / "folder.xml"}, 1, "", "is not a regular file"},
        {{"--import", home_ / "missing.xml"}, 1, "", "there is no file"},
        {{"--import", exported}, 0, "\n", ""},
        {{"--frobnicate"}, 2, "", "Usage:"},
        {{"--status", "--profile", "2"}, 2, "", "one command at a time"},
        {{"--help"}, 0, "--list-profiles", ""},
        {{"--version"}, 0, "orva87-sim ", ""},
    };
    for (const CommandCase& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.code, c.code) << line << "\n" << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find(c.out), std::string::npos) << line << " printed " << outcome.out;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << line << " said " << outcome.err;
        // A successful command must leave standard error empty.
        if (c.code == 0) {
            EXPECT_EQ(outcome.err, "") << line;
        }
    }
    EXPECT_TRUE(fs::exists(exported));
}

TEST_F(ControlCommand, ACommandStartsTheProgramHiddenAndLeavesItRunning)
{
    // Needs a bus where no earlier program still holds the name, or the hidden start could not be
    // observed.
    ASSERT_FALSE(ServiceRunning());
    const Outcome outcome = Run({"--profile", "2"});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_TRUE(ServiceRunning());
    // The command returned once the upload was queued; the upload itself
    // takes its time on the keyboard.
    for (int i = 0; i < 200 && KeyMapUploads() == 0; ++i)
        std::this_thread::sleep_for(50ms);
    // Exactly one upload shows that the profile change was sent to the keyboard once.
    EXPECT_EQ(KeyMapUploads(), 1u);
    const Outcome status = Run({"--status"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_NE(status.out.find("Profile: 2 "), std::string::npos) << status.out;
}

TEST_F(ControlCommand, AHiddenStartLeavesARunningProgramAlone)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // With a program already running, --hidden must succeed and leave that program holding the
    // name.
    const Outcome outcome = Run({"--hidden"});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_TRUE(ServiceRunning());
}

} // namespace
