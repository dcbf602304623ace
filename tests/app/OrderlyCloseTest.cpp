#include "support/SimulatorRun.h"
#include "support/TempFolder.h"
#include "update/LocalHttpServer.h"
#include "update/ModuleFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reports that are not whole: a feature report of the keyboard's log that
// is not 64 bytes or an output report that is not 65 (id and 64).
std::vector<std::string> BrokenReports(const std::vector<ReportLine>& reports)
{
    std::vector<std::string> broken;
    for (const ReportLine& report : reports) {
        const bool set = report.direction.rfind("set", 0) == 0;
        const bool out = report.direction.rfind("out", 0) == 0;
        if ((set && report.bytes.size() != 64) || (out && report.bytes.size() != 65))
            broken.push_back(std::to_string(report.timeMs) + " " + report.direction + " ("
                             + std::to_string(report.bytes.size()) + " bytes)");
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
        // reset runs; the close comes while it is open.
        {"FramedSettingsReset", "framed", "notify 127 2\nanswer 1\n", {50, 800}},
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
        SimulatorRun sim;
        const fs::path module = sim.Home() / "module";
        MakeModuleFolder(module, server.Url("/" + c.softwareBase), server.Url("/" + c.firmwareBase));
        SimulatorOptions options;
        options.emulator = c.emulator;
        options.program = (module / "orva87-sim").string();
        options.environment = {"ORVA87_TRACE=1", "no_proxy=*", "NO_PROXY=*"};
        // The output holds standard error too: the sanitizers' reports and
        // the worker's trace line are read from it.
        EXPECT_EQ(sim.Run("idle\n" + c.start + (moment > 0 ? "wait " + std::to_string(moment) + "\n" : "") + "quit\n",
                          options),
                  0)
            << sim.Output();
        const std::string& output = sim.Output();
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
        EXPECT_EQ(BrokenReports(sim.Reports()), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Tasks, OrderlyClose, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
