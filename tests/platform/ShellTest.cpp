/*
 * Checks DesktopShell against real scripts in a temporary folder: StartProgram returns before the
 * started program finishes, and empty, blank or missing targets are refused.
 */
#include "platform/Shell.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(DesktopShell, StartsAProgramWithoutWaitingForIt)
{
    TempFolder folder;
    const std::string script = folder / "started program.sh";
    const std::string marker = folder / "marker";
    // The script sleeps 0.2 s before writing the marker, so returning within 200 ms shows
    // StartProgram did not wait; the space in its name must survive the launch.
    std::ofstream(script) << "#!/bin/sh\nsleep 0.2\necho started > '" << marker << "'\n";
    fs::permissions(script, fs::perms::owner_all);

    DesktopShell shell;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(shell.StartProgram(Utf8ToText(script)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    // Polls up to 200 times, 10 ms apart, for the marker.
    for (int i = 0; i < 200 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(fs::exists(marker));
}

TEST(DesktopShell, RefusesEmptyAndMissingTargets)
{
    TempFolder folder;
    DesktopShell shell;
    EXPECT_FALSE(shell.StartProgram(u""));
    EXPECT_FALSE(shell.StartProgram(Utf8ToText(folder / "no such program")));
    EXPECT_FALSE(shell.OpenAddress(u"   "));
}

} // namespace
