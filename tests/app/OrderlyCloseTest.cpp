#include "base/Text.h"
#include "platform/Folders.h"

#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "update/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program's module folder with its own configuration and layouts, whose
// update addresses name the local test server. The executable is linked in,
// since the program finds its data beside itself.
void MakeModuleFolder(const fs::path& folder, const std::string& softwareBase, const std::string& firmwareBase)
{
    const fs::path shipped = TextToUtf8(GetModuleFolder());
    fs::create_directories(folder / "layouts");
    std::error_code linkError;
    fs::create_hard_link(shipped / "orva87-sim", folder / "orva87-sim", linkError);
    if (linkError)
        fs::copy_file(shipped / "orva87-sim", folder / "orva87-sim");
    for (const char* name : {"skins", "language", "db"}) {
        if (fs::exists(shipped / name))
            fs::create_symlink(shipped / name, folder / name);
    }
    std::ofstream(folder / "config.xml") << std::regex_replace(
        ReadFile(shipped / "config.xml"), std::regex(R"(<upgrade url="[^"]*"/>)"), "<upgrade url=\"" + softwareBase + "\"/>");
    for (const auto& layout : fs::directory_iterator(shipped / "layouts")) {
        std::ofstream(folder / "layouts" / layout.path().filename())
            << std::regex_replace(ReadFile(layout.path()), std::regex(R"(<firmware url="[^"]*"/>)"),
                                  "<firmware url=\"" + firmwareBase + "\"/>");
    }
}

// Reports that are not whole: a line of the keyboard's log whose feature
// report is not 64 bytes or whose output report is not 65 (id and 64).
std::vector<std::string> BrokenReports(const std::string& log)
{
    std::vector<std::string> broken;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string time;
        std::string direction;
        words >> time >> direction;
        size_t bytes = 0;
        for (std::string hex; words >> hex;)
            ++bytes;
        const bool set = direction.rfind("set", 0) == 0;
        const bool out = direction.rfind("out", 0) == 0;
        if ((set && bytes != 64) || (out && bytes != 65))
            broken.push_back(line);
    }
    return broken;
}

struct CloseCase {
    const char* name;
    const char* emulator;
    // Script lines that start the task, and the moments of the close after
    // them (ms): at its start, in its middle, near its end.
    std::string start;
    std::vector<int> moments;
    // Base addresses on the test server: "slow/" answers version checks with
    // 404 at once and sends packages slowly; "silent/" never answers.
    std::string softwareBase = "slow/";
    std::string firmwareBase = "slow/";
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<CloseCase> Cases()
{
    return {
        {"ArrivalRefresh", "both", "task 2\n", {0, 20, 60}},
        {"RemovalRefresh", "both", "unplug framed\ntask 3\n", {0, 20, 60}},
        {"DeviceReady", "legacy", "task 5\n", {0, 30, 80}},
        {"KeyMapUpload", "legacy", "task 6\n", {0, 400, 800}},
        {"LightMode", "framed", "task 7\n", {0, 50, 120}},
        {"LegacyFactoryReset", "legacy", "task 10\n", {0, 60, 250}},
        {"FramedFactoryReset", "framed", "task 10\n", {0, 800, 1650}},
        // The settings reset shows the wait dialog over the window while the
        // reset runs; the close comes while it is open (a wait first, so that
        // the answered question's loop has returned).
        {"FramedSettingsReset", "framed", "notify 127 2\nwait 300\nanswer 1\n", {50, 800}},
        {"SoftwareCheckWithoutAnswer", "legacy", "task 11\n", {0, 300, 1000}, "silent/", "slow/"},
        {"FirmwareCheckWithoutAnswer", "framed", "task 12\n", {0, 300, 1000}, "slow/", "silent/"},
        {"SoftwareDownload", "legacy", "task 13\n", {0, 1500, 3800}},
        {"FirmwareDownload", "framed", "task 14\n", {0, 1500, 3800}},
    };
}

// The whole program under the sanitizers, closed in the orderly way (a
// script's quit) while a task runs: it ends with status 0 and no report, the
// worker ends soon after the stop request, and the keyboard got only whole
// reports.
class OrderlyClose : public testing::TestWithParam<CloseCase> {};

TEST_P(OrderlyClose, EndsPromptlyAndCleanlyWhateverTaskRuns)
{
    const CloseCase& c = GetParam();
    TempFolder served;
    LocalHttpServer server(served.Path().string());
    ASSERT_TRUE(server.Running());
    for (const int moment : c.moments) {
        SCOPED_TRACE(std::string(c.name) + " closed " + std::to_string(moment) + " ms after the start");
        TempFolder home;
        const fs::path module = home.Path() / "module";
        MakeModuleFolder(module, server.Url("/" + c.softwareBase), server.Url("/" + c.firmwareBase));
        fs::create_directories(home.Path() / "run");
        fs::permissions(home.Path() / "run", fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(home / "script.txt") << "idle\n"
                                           << c.start << (moment > 0 ? "wait " + std::to_string(moment) + "\n" : "")
                                           << "quit\n";
        const std::vector<std::string> env = {
            "HOME=" + home.Path().string(),
            "XDG_CONFIG_HOME=" + (home / "config"),
            "XDG_DATA_HOME=" + (home / "data"),
            "XDG_RUNTIME_DIR=" + (home / "run"),
            "QT_QPA_PLATFORM=offscreen",
            std::string("ORVA87_EMULATOR=") + c.emulator,
            "ORVA87_EMULATOR_LOG=" + (home / "reports.log"),
            "ORVA87_AUTOMATION=" + (home / "script.txt"),
            "ORVA87_TRACE=1",
            "no_proxy=*",
            "NO_PROXY=*",
        };
        // Standard error joins the output: the sanitizers' reports and the
        // worker's trace line are read from it.
        Subprocess program("/bin/sh", {"-c", "exec \"$0\" 2>&1", (module / "orva87-sim").string()}, env);
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(program.Wait(60s), 0) << program.Output();
        const std::string& output = program.Output();
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;

        std::smatch stop;
        ASSERT_TRUE(std::regex_search(output, stop, std::regex(R"(worker: ended (\d+) ms after the stop request)")))
            << output;
        const int stoppedMs = std::stoi(stop[1]);
        std::cout << "[ close    ] " << c.name << " at " << moment << " ms: the worker ended " << stoppedMs
                  << " ms after the stop request\n";
        // Generous for a loaded machine: one report transfer and the 100 ms
        // settle are the figure; the framed reset's pause alone is 1600 ms.
        EXPECT_LT(stoppedMs, 1000);
        EXPECT_EQ(BrokenReports(ReadFile(home / "reports.log")), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Tasks, OrderlyClose, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
