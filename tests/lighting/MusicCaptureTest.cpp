/*
 * Runs AudioCapture with a scripted FakeAudioSource and a MusicLevelSender whose hooks send each
 * level to the emulated legacy keyboard and count what the sender reports. The fixture builds the
 * sender and the capture once, and settings_ is shared with them. Tests push packets, flip the
 * source's serverUp, change settings_ while the thread runs, and read the legacy keyboard's log
 * through IsMusicLevel. Between them they cover the level values, hiding the page, a change of
 * interval, stopping, losing and regaining the server, and a second Start.
 */
#include "lighting/AudioCapture.h"
#include "lighting/FakeAudioSource.h"
#include "lighting/MusicLevelSender.h"
#include "protocol/EmulatedKeyboards.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Checks done before the clock on each pass, so a condition that is already true succeeds at once.
// It polls every millisecond and returns false once the deadline has passed.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

bool IsMusicLevel(const LoggedReport& report)
{
    // At least seven bytes are required, so the tests can read bytes[5] as the style and bytes[6]
    // as the level.
    return report.direction == ReportDirection::FeatureSet && report.bytes.size() >= 7 && report.bytes[0] == 0x07 &&
           report.bytes[1] == 0x23 && report.bytes[2] == 0x45 && report.bytes[3] == 0x67 && report.bytes[4] == 0x89;
}

// The capture thread with a scripted source, sending level reports to the
// emulated legacy keyboard as the lighting page does.
class MusicCapture : public EmulatedKeyboards {
protected:
    // The sender is made before the capture because the capture holds *sender_. source_ keeps a
    // raw pointer taken before ownership moves into the capture, so tests can still script the
    // source.
    MusicCapture()
    {
        MusicLevelSender::Hooks hooks;
        hooks.musicShown = [this] { return musicShown_.load(); };
        // Runs on the capture thread. onSend_ is read there, so tests set it before Start.
        hooks.send = [this](int32_t style, int32_t value) {
            CommandsFor(kLegacyType).SendMusicLevel(style, value);
            if (onSend_)
                onSend_();
        };
        // shown_ starts at -1, which lets a test tell a show call that never happened from a shown
        // 0.
        hooks.show = [this](int32_t value) { shown_ = value; };
        // Calls with true and with false are counted separately.
        hooks.heard = [this](bool heard) {
            (heard ? heardReports_ : unheardReports_).fetch_add(1);
        };
        sender_ = std::make_unique<MusicLevelSender>(settings_, std::move(hooks));
        auto source = std::make_unique<FakeAudioSource>();
        source_ = source.get();
        capture_ = std::make_unique<AudioCapture>(std::move(source), *sender_, settings_.intervalMs, kRetryMs);
    }
    // Members are destroyed after this body runs, so stopping here ends the thread before the
    // hooks' fields go away.
    ~MusicCapture() override { capture_->Stop(); }

    std::vector<LoggedReport> LevelReports() const
    {
        std::vector<LoggedReport> levels;
        for (const LoggedReport& report : legacy_->Log())
            if (IsMusicLevel(report))
                levels.push_back(report);
        return levels;
    }
    bool WaitForReports(size_t count)
    {
        return WaitFor([&] { return LevelReports().size() >= count; });
    }

    // Passed to AudioCapture as its last argument.
    static constexpr int kRetryMs = 20;
    MusicSettings settings_;
    std::atomic<bool> musicShown_{true};
    std::atomic<int32_t> shown_{-1};
    std::atomic<int> heardReports_{0};
    std::atomic<int> unheardReports_{0};
    std::function<void()> onSend_;
    std::unique_ptr<MusicLevelSender> sender_;
    FakeAudioSource* source_ = nullptr;
    std::unique_ptr<AudioCapture> capture_;
};

struct LevelCase {
    const char* name;
    std::vector<int16_t> samples;
    bool silent;
    float gain;
    int32_t style;
    // The value byte 6 of the report must carry.
    uint8_t expected;
};

// The value goes at index count - 10, which is 54 for 64 samples, so count must be at least 10.
std::vector<int16_t> WithTenthFromEnd(int16_t value, int16_t others = 0, size_t count = 64)
{
    std::vector<int16_t> samples(count, others);
    samples[count - 10] = value;
    return samples;
}

TEST_F(MusicCapture, OnePacketGivesOneLevelReportWithTheStyle)
{
    // Worked values the table expects: 1000 gives 1000 >> 8 = 3, and 0x4000 gives 0x40. Full-scale
    // -32768 with gain 2 gives 128 × 2 = 256, capped to 255. 0x0300 with gain 1.7 gives 5.1, which
    // becomes 5.
    const LevelCase cases[] = {
        {"silent packet is zeroed", std::vector<int16_t>(64, 12000), true, 2.0f, 1, 0},
        {"full scale negative with gain 2 is capped", WithTenthFromEnd(-32768), false, 2.0f, 1, 255},
        {"1000 with gain 1", WithTenthFromEnd(1000), false, 1.0f, 2, 3},
        {"only the tenth value from the end counts", WithTenthFromEnd(0x4000, 32767), false, 1.0f, 1, 0x40},
        {"fewer than ten values", std::vector<int16_t>(9, 30000), false, 1.0f, 1, 0},
        {"gain 0 mutes", WithTenthFromEnd(30000), false, 0.0f, 1, 0},
        {"largest positive with the largest gain", WithTenthFromEnd(32767), false, 4.0f, 2, 255},
        {"truncated, not rounded", WithTenthFromEnd(0x0300), false, 1.7f, 1, 5},
    };
    // For each case the capture is stopped, so the packet and settings are in place before the
    // thread starts. The report count is taken first, so only the new report is read.
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        capture_->Stop();
        const size_t before = LevelReports().size();
        settings_.gain = c.gain;
        settings_.style = c.style;
        source_->PushPacket(c.samples, c.silent);
        ASSERT_TRUE(capture_->Start());
        ASSERT_TRUE(WaitForReports(before + 1));
        capture_->Stop();
        const LoggedReport report = LevelReports()[before];
        EXPECT_EQ(report.bytes[5], c.style);
        EXPECT_EQ(report.bytes[6], c.expected);
        // The keyboard's state must take up the style as well as the report carrying it.
        EXPECT_EQ(legacy_->State().musicStyle, c.style);
    }
}

TEST_F(MusicCapture, TurnsWithoutSoundReportLevelZeroAndThePictureFollows)
{
    // Only one packet is queued. Each later turn has nothing new, so it must report 0.
    source_->PushPacket(WithTenthFromEnd(-32768));
    settings_.gain = 2.0f;
    ASSERT_TRUE(capture_->Start());
    ASSERT_TRUE(WaitForReports(3));
    capture_->Stop();
    const auto reports = LevelReports();
    EXPECT_EQ(reports[0].bytes[6], 255);
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].bytes[6], 0) << "turn " << i;
    EXPECT_EQ(shown_.load(), 0);
}

TEST_F(MusicCapture, NoReportsWhileAnotherPageIsShownThenReportsResume)
{
    // Turns go on while the page is hidden, yet nothing is sent, nothing reaches the keyboard and
    // show is never called.
    musicShown_ = false;
    source_->PushPacket(WithTenthFromEnd(20000));
    ASSERT_TRUE(capture_->Start());
    ASSERT_TRUE(WaitFor([&] { return capture_->Turns() >= 4; }));
    EXPECT_TRUE(LevelReports().empty());
    EXPECT_EQ(legacy_->State().musicReports, 0);
    EXPECT_EQ(shown_.load(), -1);

    musicShown_ = true;
    EXPECT_TRUE(WaitForReports(2));
}

TEST_F(MusicCapture, ANewIntervalTakesEffectAtTheNextPause)
{
    int sends = 0;
    // sends is only touched on the capture thread.
    onSend_ = [&] {
        // The capture thread itself is in its third turn here.
        if (++sends == 3)
            settings_.intervalMs = 99;
    };
    ASSERT_TRUE(capture_->Start());
    ASSERT_TRUE(WaitForReports(5));
    capture_->Stop();
    const auto reports = LevelReports();
    // Report 2 is the third send. The gap after it already uses 99 ms, so the new interval governs
    // the pause that follows the send in that same turn.
    const double before = reports[2].TimeMs() - reports[1].TimeMs();
    const double after = reports[3].TimeMs() - reports[2].TimeMs();
    const double later = reports[4].TimeMs() - reports[3].TimeMs();
    EXPECT_LT(before, 80.0);
    EXPECT_GE(after, 95.0);
    EXPECT_GE(later, 95.0);
}

TEST_F(MusicCapture, StopEndsThePauseAtOnceAndNothingIsReceivedAfterwards)
{
    settings_.intervalMs = 99;
    ASSERT_TRUE(capture_->Start());
    ASSERT_TRUE(WaitForReports(1));
    const auto start = std::chrono::steady_clock::now();
    capture_->Stop();
    // Stop returns well before the 99 ms pause would end, so it wakes the pause.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 99ms);
    EXPECT_TRUE(capture_->HasStopped());
    const size_t after = LevelReports().size();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(LevelReports().size(), after);
    // The source is closed exactly once, by this Stop.
    EXPECT_EQ(source_->closes.load(), 1);
}

TEST_F(MusicCapture, WithoutAServerItWaitsQuietlyAndPicksTheServerUpLater)
{
    source_->serverUp = false;
    ASSERT_TRUE(capture_->Start());
    // Opening is retried at least three times, yet the lost server is reported only once.
    ASSERT_TRUE(WaitFor([&] { return source_->opens.load() >= 3; }));
    EXPECT_EQ(unheardReports_.load(), 1);
    EXPECT_EQ(heardReports_.load(), 0);
    EXPECT_TRUE(LevelReports().empty());

    source_->serverUp = true;
    ASSERT_TRUE(WaitForReports(2));
    // When the server returns, heard(true) is reported once.
    EXPECT_EQ(heardReports_.load(), 1);
}

TEST_F(MusicCapture, AServerThatGoesAwayIsClosedAndOpenedAgain)
{
    ASSERT_TRUE(capture_->Start());
    ASSERT_TRUE(WaitForReports(1));
    source_->serverUp = false;
    // Losing the server closes the source and reports unheard once. No reports follow while it is
    // away.
    ASSERT_TRUE(WaitFor([&] { return unheardReports_.load() == 1; }));
    EXPECT_GE(source_->closes.load(), 1);
    const size_t whileAway = LevelReports().size();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(LevelReports().size(), whileAway);

    source_->serverUp = true;
    ASSERT_TRUE(WaitForReports(whileAway + 2));
    // The count of 2 covers the first open and the reopen.
    EXPECT_EQ(heardReports_.load(), 2);
}

TEST_F(MusicCapture, StartTwiceKeepsOneThread)
{
    ASSERT_TRUE(capture_->Start());
    // A second Start while running returns false and starts no new thread.
    EXPECT_FALSE(capture_->Start());
}

} // namespace
