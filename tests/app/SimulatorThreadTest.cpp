#include "support/SimulatorRun.h"

#include <gtest/gtest.h>

namespace {

// The whole program with every thread it runs busy at once: the worker
// uploading key maps and light modes, the presence watchers reading requests
// and following a keyboard pulled out and plugged in again, the sound capture
// reporting to the lighting page, the script driver watching every event;
// then the close while an upload is still on the wire. Under ThreadSanitizer
// a race anywhere in there ends the program with a report instead of 0.
TEST(SimulatorThreads, EveryThreadBusyThenTheCloseEndsCleanly)
{
    SimulatorRun sim;
    SimulatorOptions options;
    options.emulator = "both";
    const std::string script = "idle\n"
                               "choose 46 1\n"
                               "idle\n"
                               "key 64 9\n"
                               "pick 5\n"
                               "choose 46 3\n"
                               "choose 68 2\n"
                               "request legacy 1\n"
                               "unplug framed\n"
                               "idle\n"
                               "plug framed\n"
                               "choose 68 3\n"
                               "idle\n"
                               "choose 46 1\n"
                               "key 64 10\n"
                               "pick 6\n"
                               "quit\n";
    EXPECT_EQ(sim.Run(script, options), 0) << sim.Output();
    EXPECT_EQ(sim.Output().find("ThreadSanitizer"), std::string::npos) << sim.Output();
    EXPECT_EQ(sim.Output().find("AddressSanitizer"), std::string::npos) << sim.Output();
}

} // namespace
