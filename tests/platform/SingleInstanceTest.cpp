#include "platform/Folders.h"

#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

std::string Probe()
{
    return TextToUtf8(GetModuleFolder()) + "instance_probe";
}

TEST(SingleInstance, LaterCopyHandsOverAndEndsWithZero)
{
    TempFolder runtime;
    Subprocess first(Probe(), {runtime.Path().string()});
    ASSERT_TRUE(first.WaitForOutput("first\n", 5s)) << first.Output();

    const auto start = std::chrono::steady_clock::now();
    Subprocess later(Probe(), {runtime.Path().string()});
    EXPECT_EQ(later.Wait(5s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(later.Output().find("first"), std::string::npos);

    EXPECT_TRUE(first.WaitForOutput("activated\n", 2s)) << first.Output();
    EXPECT_EQ(first.Wait(2s), 0);
}

// A hidden start (at login) while a copy runs ends without bringing that
// copy's window up: the next ordinary start is the first to ask it.
TEST(SingleInstance, HiddenLaterCopyEndsWithoutAskingTheFirstToShow)
{
    TempFolder runtime;
    Subprocess first(Probe(), {runtime.Path().string()});
    ASSERT_TRUE(first.WaitForOutput("first\n", 5s)) << first.Output();

    Subprocess hidden(Probe(), {runtime.Path().string(), "hidden"});
    EXPECT_EQ(hidden.Wait(5s), 0);
    EXPECT_EQ(hidden.Output(), "");

    Subprocess later(Probe(), {runtime.Path().string()});
    EXPECT_EQ(later.Wait(5s), 0);
    EXPECT_EQ(later.Output(), "");
    EXPECT_EQ(first.Wait(5s), 0);
    EXPECT_EQ(first.Output(), "first\nactivated\n");
}

// On Wayland the launcher gives the copy it starts a token that lets a
// window come forward; the first copy's window is the one that must, so the
// token travels there. Text that is no token stays behind.
TEST(SingleInstance, TheLaterCopysActivationTokenReachesTheFirst)
{
    const std::pair<std::string, std::string> cases[] = {
        {"XDG_ACTIVATION_TOKEN=launcher-7f3a_21", "first\nactivated\ntoken launcher-7f3a_21\n"},
        {"XDG_ACTIVATION_TOKEN=two words", "first\nactivated\n"},
        {"XDG_ACTIVATION_TOKEN=", "first\nactivated\n"},
    };
    for (const auto& [token, printed] : cases) {
        TempFolder runtime;
        Subprocess first(Probe(), {runtime.Path().string()}, {"XDG_ACTIVATION_TOKEN="});
        ASSERT_TRUE(first.WaitForOutput("first\n", 5s)) << first.Output();
        Subprocess later(Probe(), {runtime.Path().string()}, {token});
        EXPECT_EQ(later.Wait(5s), 0);
        EXPECT_EQ(first.Wait(5s), 0);
        EXPECT_EQ(first.Output(), printed) << token;
    }
}

TEST(SingleInstance, CopiesStartedTogetherElectExactlyOneFirst)
{
    TempFolder runtime;
    Subprocess a(Probe(), {runtime.Path().string()});
    Subprocess b(Probe(), {runtime.Path().string()});
    a.WaitForOutput("first\n", 3s);
    b.WaitForOutput("first\n", 100ms);
    const bool aFirst = a.Output().find("first") != std::string::npos;
    const bool bFirst = b.Output().find("first") != std::string::npos;
    EXPECT_NE(aFirst, bFirst) << "a: " << a.Output() << " b: " << b.Output();
    Subprocess& winner = aFirst ? a : b;
    Subprocess& loser = aFirst ? b : a;
    EXPECT_EQ(loser.Wait(5s), 0);
    EXPECT_TRUE(winner.WaitForOutput("activated\n", 2s));
}

TEST(SingleInstance, LockOfACrashedCopyDoesNotBlockTheNextStart)
{
    TempFolder runtime;
    {
        Subprocess crashed(Probe(), {runtime.Path().string()});
        ASSERT_TRUE(crashed.WaitForOutput("first\n", 5s));
    } // killed with SIGKILL: lock file and socket stay behind
    Subprocess next(Probe(), {runtime.Path().string()});
    EXPECT_TRUE(next.WaitForOutput("first\n", 5s)) << next.Output();
}

} // namespace
