/*
 * Runs one capture thread that opens the audio source, reads what arrived once per interval and
 * passes it to the receiver, opening again after a retry pause whenever opening fails or the
 * source is lost. RequestStop sets stop_ under the mutex and wakes the condition variable, so any
 * pause ends at once and Loop leaves at its next check; Stop also joins.
 */
#include "lighting/AudioCapture.h"

#include "base/Trace.h"

#include <algorithm>

AudioCapture::AudioCapture(std::unique_ptr<AudioSource> source, AudioReceiver& receiver,
                           const std::atomic<int32_t>& intervalMs, int retryMs)
    : source_(std::move(source)), receiver_(receiver), intervalMs_(intervalMs), retryMs_(retryMs)
{
}

AudioCapture::~AudioCapture()
{
    Stop();
}

bool AudioCapture::Start()
{
    // The thread stays joinable after Loop ends until Stop joins it, so Start returns false until
    // then.
    if (thread_.joinable() || !source_)
        return false;
    {
        std::lock_guard guard(lock_);
        stop_ = false;
    }
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void AudioCapture::RequestStop()
{
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
}

void AudioCapture::Stop()
{
    RequestStop();
    if (thread_.joinable())
        thread_.join();
}

bool AudioCapture::PauseUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock guard(lock_);
    // wait_until returns the predicate, true on a stop, so this is false on a stop and true once
    // the deadline passed.
    return !wake_.wait_until(guard, deadline, [this] { return stop_; });
}

void AudioCapture::Report(bool heard)
{
    // heard_ starts at -1, so the first attempt always reports; repeats of the same state are
    // dropped.
    if (heard_ == static_cast<int>(heard))
        return;
    heard_ = heard ? 1 : 0;
    Trace("music", heard ? "sound output is heard" : "no sound output can be heard");
    receiver_.OnCaptureHeard(heard);
}

void AudioCapture::Loop()
{
    using Clock = std::chrono::steady_clock;
    AudioPacket packet;
    bool open = false;
    Clock::time_point turn = Clock::now();
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (stop_)
                break;
        }
        if (!open) {
            open = source_->Open();
            Report(open);
            if (!open) {
                if (!PauseUntil(Clock::now() + std::chrono::milliseconds(retryMs_)))
                    break;
                continue;
            }
            turn = Clock::now();
        }

        packet.samples.clear();
        packet.silent = false;
        const AudioRead read = source_->Read(packet);
        if (read == AudioRead::Lost) {
            source_->Close();
            open = false;
            Report(false);
            if (!PauseUntil(Clock::now() + std::chrono::milliseconds(retryMs_)))
                break;
            continue;
        }
        if (read == AudioRead::Packet) {
            if (packet.silent)
                std::fill(packet.samples.begin(), packet.samples.end(), int16_t{0});
            receiver_.OnMusicData(packet.samples);
        } else {
            // An empty span still counts as this turn's one call to the receiver.
            receiver_.OnMusicData({});
        }
        turns_.fetch_add(1);

        // No timer resolution to raise around the pause: waits on the
        // monotonic clock are precise to well under a millisecond here.
        // Turns keep to a fixed grid, so the mean gap is the interval itself;
        // after a long stall the grid starts again instead of catching up.
        const auto interval = std::chrono::milliseconds(std::max(1, intervalMs_.load()));
        // With 33 ms turns at 0: a read ending at 50 leaves the next deadline 33, already past, so
        // one turn catches up; ending at 100 (past 66) restarts the grid at 100.
        turn += interval;
        const Clock::time_point now = Clock::now();
        if (turn + interval < now)
            turn = now;
        if (!PauseUntil(turn))
            break;
    }
    if (open)
        source_->Close();
    running_ = false;
}
