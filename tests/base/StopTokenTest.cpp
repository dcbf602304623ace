/*
 * Checks PauseUnlessStopped. With no stop requested it waits the full time and returns true; when
 * its token's stop was already requested it returns false at once.
 */
#include "base/StopToken.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(PauseUnlessStopped, PassesTheWholeTimeOnlyWithoutAStopRequest)
{
    std::stop_source running;
    std::stop_source stopped;
    stopped.request_stop();
    const struct {
        const char* what;
        std::stop_token token;
        std::chrono::milliseconds pause;
        bool completed;
    } cases[] = {
        {"a token that never stops", std::stop_token(), 20ms, true},
        {"a token without a stop request", running.get_token(), 20ms, true},
        // A minute: returning at all shows the pause did not run.
        {"a token whose stop was requested", stopped.get_token(), 60s, false},
    };
    for (const auto& c : cases) {
        // Elapsed time is checked only for completed pauses, where at least the whole pause must
        // have passed.
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(PauseUnlessStopped(c.token, c.pause), c.completed) << c.what;
        if (c.completed) {
            EXPECT_GE(Clock::now() - start, c.pause) << c.what;
        }
    }
}

} // namespace
