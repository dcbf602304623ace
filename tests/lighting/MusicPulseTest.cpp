/*
 * Runs the same pipeline with the real PulseAudioSource on a PrivateSoundServer, and collects the
 * legacy keyboard's level reports through Levels. The first three tests skip when the server
 * cannot start, then play square waves and read the levels that result. Together they check the
 * level value and report rate, following a new default output, and recovery after the server
 * restarts. The last test never starts the server and relies on PULSE_SERVER naming a dead socket.
 */
#include "lighting/AudioCapture.h"
#include "lighting/MusicLevelSender.h"
#include "lighting/PrivateSoundServer.h"
#include "lighting/PulseAudioSource.h"
#include "protocol/EmulatedKeyboards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls every 5 ms and has no default timeout.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The real capture on a private sound server, sending to the emulated
// legacy keyboard.
class PulseCapture : public EmulatedKeyboards {
protected:
    // The sound server is always treated as shown, and no show hook is set. The retry period is
    // 200 ms.
    void SetUp() override
    {
        MusicLevelSender::Hooks hooks;
        hooks.musicShown = [] { return true; };
        hooks.send = [this](int32_t style, int32_t value) { CommandsFor(kLegacyType).SendMusicLevel(style, value); };
        hooks.heard = [this](bool heard) { (heard ? heard_ : unheard_).fetch_add(1); };
        sender_ = std::make_unique<MusicLevelSender>(settings_, std::move(hooks));
        capture_ = std::make_unique<AudioCapture>(std::make_unique<PulseAudioSource>(), *sender_,
                                                  settings_.intervalMs, 200);
    }
    void TearDown() override
    {
        // The capture may be missing, so it is checked before it is stopped.
        if (capture_)
            capture_->Stop();
    }

    // (time in ms, value) of each level report so far.
    std::vector<std::pair<double, int>> Levels() const
    {
        std::vector<std::pair<double, int>> levels;
        // Checks only bytes 1 and 2 of the report's tag, unlike IsMusicLevel.
        for (const LoggedReport& r : legacy_->Log()) {
            if (r.direction == ReportDirection::FeatureSet && r.bytes.size() >= 7 && r.bytes[1] == 0x23 &&
                r.bytes[2] == 0x45)
                levels.emplace_back(r.TimeMs(), r.bytes[6]);
        }
        return levels;
    }

    // Declared before capture_, so it is destroyed after the capture.
    PrivateSoundServer server_;
    MusicSettings settings_;
    std::atomic<int> heard_{0};
    std::atomic<int> unheard_{0};
    std::unique_ptr<MusicLevelSender> sender_;
    std::unique_ptr<AudioCapture> capture_;
};

TEST_F(PulseCapture, ASquareWaveGivesItsLevelAtTheIntervalsRate)
{
    if (!server_.Start())
        GTEST_SKIP() << "pulseaudio cannot run here";
    settings_.gain = 2.0f;
    ASSERT_TRUE(capture_->Start());
    // The test waits until the server is heard before playing, so the tone is captured from its
    // start.
    ASSERT_TRUE(WaitFor([&] { return heard_.load() == 1; }, 5s));
    ASSERT_TRUE(server_.PlaySquareWave(12800, 2500ms));
    // 12800 >> 8 = 50, times 2.
    constexpr int kExpected = 100;
    ASSERT_TRUE(WaitFor([&] {
        const auto levels = Levels();
        return std::count_if(levels.begin(), levels.end(), [](auto l) { return l.second == kExpected; }) >= 40;
    }, 10s));
    capture_->Stop();

    const auto levels = Levels();
    std::map<int, int> counts;
    for (const auto& [time, value] : levels)
        ++counts[value];
    // While the tone plays every report carries its level; before and after, silence.
    for (const auto& [value, count] : counts)
        EXPECT_TRUE(value == 0 || value == kExpected) << value << " x" << count;
    // One report per turn: the mean gap is the interval.
    const double mean = (levels.back().first - levels.front().first) / static_cast<double>(levels.size() - 1);
    EXPECT_NEAR(mean, 33.0, 33.0 * 0.1);
}

TEST_F(PulseCapture, ANewDefaultOutputIsFollowed)
{
    if (!server_.Start())
        GTEST_SKIP() << "pulseaudio cannot run here";
    ASSERT_TRUE(capture_->Start());
    ASSERT_TRUE(WaitFor([&] { return Levels().size() >= 3; }, 5s));
    // A second null sink is loaded and made the default, and the tone plays only there.
    ASSERT_TRUE(server_.Control({"load-module", "module-null-sink", "sink_name=other_sink", "rate=44100"}));
    ASSERT_TRUE(server_.Control({"set-default-sink", "other_sink"}));
    settings_.gain = 1.0f;
    // Only the new default output plays: 25600 >> 8 = 100.
    ASSERT_TRUE(server_.PlaySquareWave(25600, 8000ms, 100, "other_sink"));
    EXPECT_TRUE(WaitFor([&] {
        const auto levels = Levels();
        return std::count_if(levels.begin(), levels.end(), [](auto l) { return l.second == 100; }) >= 5;
    }, 10s));
    // Switching the default output must never count as losing the server.
    EXPECT_EQ(unheard_.load(), 0);
}

TEST_F(PulseCapture, AServerThatStopsAndComesBackIsRecordedAgain)
{
    if (!server_.Start())
        GTEST_SKIP() << "pulseaudio cannot run here";
    ASSERT_TRUE(capture_->Start());
    ASSERT_TRUE(WaitFor([&] { return Levels().size() >= 5; }, 5s));

    server_.Stop();
    ASSERT_TRUE(WaitFor([&] { return unheard_.load() == 1; }, 5s));
    const size_t whileAway = Levels().size();
    std::this_thread::sleep_for(300ms);
    // No reports may appear during the 300 ms the server is down.
    EXPECT_EQ(Levels().size(), whileAway);

    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(WaitFor([&] { return heard_.load() == 2; }, 5s));
    // 8192 >> 8 = 32, and with gain 4 that gives 128. Only reports made after the restart are
    // searched.
    settings_.gain = 4.0f;
    ASSERT_TRUE(server_.PlaySquareWave(8192, 1500ms));
    EXPECT_TRUE(WaitFor([&] {
        const auto levels = Levels();
        return std::any_of(levels.begin() + static_cast<std::ptrdiff_t>(whileAway), levels.end(),
                           [](auto l) { return l.second == 128; });
    }, 5s));
}

TEST_F(PulseCapture, WithoutAServerNothingIsSentAndTheOwnerIsTold)
{
    // PULSE_SERVER names a socket nobody listens on.
    ASSERT_TRUE(capture_->Start());
    ASSERT_TRUE(WaitFor([&] { return unheard_.load() == 1; }, 5s));
    // The test sleeps longer than the 200 ms retry period, so retries are under way. Stop must
    // still return within that period, and unheard stays at 1.
    std::this_thread::sleep_for(250ms);
    const auto start = std::chrono::steady_clock::now();
    capture_->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_TRUE(Levels().empty());
    EXPECT_EQ(heard_.load(), 0);
    EXPECT_EQ(unheard_.load(), 1);
}

} // namespace
