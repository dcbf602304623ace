#include "support/SimulatorRun.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The whole program with the legacy keyboard: the device-ready task fills the
// list, a choice uploads the key map, and the automation renames in place.
TEST(ProfileSimulator, ChoosingUploadsAndEditRenamesInPlace)
{
    SimulatorRun sim;
    const std::string script = "idle\n"
                               "dump " + sim.Path("loaded.txt") + "\n"
                               "choose 63 1\n"
                               "idle\n"
                               "edit 63 Work \"<&>\" keys\n"
                               "dump " + sim.Path("renamed.txt") + "\n"
                               "quit\n";
    ASSERT_EQ(sim.Run(script), 0) << sim.Output();

    EXPECT_NE(sim.Read("loaded.txt")
                  .find("id=63 text=\"\" visible=1 enabled=1 rect=60,90,260,419 sel=0 "
                        "items=[\"Profile 1\",\"Profile 2\",\"Profile 3\"]"),
              std::string::npos)
        << sim.Read("loaded.txt");
    const std::string renamed = sim.Read("renamed.txt");
    EXPECT_NE(renamed.find("sel=1 items=[\"Profile 1\",\"Work \\\"<&>\\\" keys\",\"Profile 3\"]"), std::string::npos)
        << renamed;
    EXPECT_NE(renamed.find("picture 64 marked=[]"), std::string::npos) << renamed;

    const std::string reports = sim.Read("reports.log");
    EXPECT_EQ(Count(reports, "set:legacy 07 01 23 45 67 "), 1u) << reports;
    EXPECT_EQ(Count(reports, "set:legacy 07 88 "), 16u);
    EXPECT_EQ(Count(reports, "set:legacy 07 FE DC BA 00 "), 1u);
}

// The whole program on an X display whose window manager the test plays:
// profile 2 follows "first" (key A on B), profile 3 follows "Second" (key A
// on C), profile 1 stays active. Every focus change the test makes after the
// script has set this up sends one key map, the burst of five only one.
TEST(ProfileSimulator, ProfilesFollowTheWindowManagersFocus)
{
    using namespace std::chrono_literals;
    XDesktop desktop;
    ASSERT_TRUE(desktop.Ready()) << "Xvfb did not start";
    const uint32_t first = desktop.MakeWindow("first", "First");
    const uint32_t second = desktop.MakeWindow("second", "Second");
    const uint32_t other = desktop.MakeWindow("xterm", "XTerm");

    SimulatorRun sim;
    const std::string ready = sim.Path("ready.txt");
    const std::string done = sim.Path("done.txt");
    const std::string script = "idle\n"
                               "choose 46 1\n"
                               "choose 63 1\n"
                               "idle\n"
                               "key 64 4\n"
                               "pick 5\n"
                               "idle\n"
                               "edit 1607 first\n"
                               "click 1608\n"
                               "choose 63 2\n"
                               "idle\n"
                               "key 64 4\n"
                               "pick 6\n"
                               "idle\n"
                               "edit 1607 Second\n"
                               "click 1608\n"
                               "choose 63 0\n"
                               "idle\n"
                               "dump " + ready + "\n"
                               "await " + done + " 60000\n"
                               "idle\n"
                               "dump " + sim.Path("followed.txt") + "\n"
                               "quit\n";
    size_t reportsBefore = 0;
    // The window manager, while the script awaits it: each change once the
    // key map of the one before is on its way (a change within the settle
    // time would merge with it), then a burst; done once that one's is too.
    std::thread windowManager([&] {
        const auto uploadsBegun = [&](size_t count) {
            for (int i = 0; i < 600 && Count(sim.Read("reports.log"), "set:legacy 07 01 23 45 67 ") < count; ++i)
                std::this_thread::sleep_for(50ms);
        };
        for (int i = 0; i < 600 && !std::filesystem::exists(ready); ++i)
            std::this_thread::sleep_for(50ms);
        reportsBefore = sim.Reports().size();
        size_t uploads = Count(sim.Read("reports.log"), "set:legacy 07 01 23 45 67 ");
        for (const uint32_t window : {first, second, other}) {
            desktop.Activate(window);
            uploadsBegun(++uploads);
        }
        for (const uint32_t window : {second, other, second, other, first})
            desktop.Activate(window);
        uploadsBegun(++uploads);
        std::ofstream(done) << "done\n";
    });
    SimulatorOptions options;
    options.display = desktop.Name();
    const int status = sim.Run(script, options);
    windowManager.join();
    ASSERT_EQ(status, 0) << sim.Output();

    const std::vector<ReportLine> reports = sim.Reports();
    size_t uploads = 0;
    for (size_t i = reportsBefore; i < reports.size(); ++i) {
        const std::vector<uint8_t>& b = reports[i].bytes;
        uploads += b.size() > 4 && b[0] == 0x07 && b[1] == 0x01 && b[2] == 0x23 && b[3] == 0x45 && b[4] == 0x67;
    }
    EXPECT_EQ(uploads, 4u) << "first, second, an unlisted one, then one for the burst";
    // The burst ended on "first": profile 2 is current and selected, 1 still active.
    EXPECT_NE(sim.DumpLine("followed.txt", "id=63 ").find("sel=1 "), std::string::npos)
        << sim.DumpLine("followed.txt", "id=63 ");
    EXPECT_NE(sim.DumpLine("followed.txt", "picture 64 marked=").find("[4:"), std::string::npos)
        << sim.DumpLine("followed.txt", "picture 64 marked=");
}

} // namespace
