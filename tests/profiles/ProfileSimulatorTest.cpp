#include "support/SimulatorRun.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
