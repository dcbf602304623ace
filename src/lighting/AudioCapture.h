#pragma once

#include "lighting/AudioSource.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

// Receives the capture thread's notifications, on the capture thread.
class AudioReceiver {
public:
    virtual ~AudioReceiver() = default;
    // One call per turn: the values that arrived since the last turn (silent
    // packets as zeros), or none when nothing arrived.
    virtual void OnMusicData(std::span<const int16_t> samples) = 0;
    // Whether sound output can be heard; called on each change, first after
    // the first attempt to connect.
    virtual void OnCaptureHeard(bool /*heard*/) {}
};

// The audio capture thread: from Start to Stop it takes what the source
// captured once per interval and hands it to the receiver, one call per turn.
// Without a sound server it waits quietly and tries again every retry period,
// so a server that comes (back) later is picked up.
//
// Threads: Start, RequestStop, Stop on the owner's thread; the source and the
// receiver are used on the capture thread only. The interval is read at each
// pause, so a change takes effect at the next one.
class AudioCapture {
public:
    static constexpr int kRetryMs = 1000;

    AudioCapture(std::unique_ptr<AudioSource> source, AudioReceiver& receiver,
                 const std::atomic<int32_t>& intervalMs, int retryMs = kRetryMs);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Starts the thread once; false when it already runs.
    bool Start();
    // Asks the thread to end; it does so at once from a pause, else at the end
    // of the turn under way.
    void RequestStop();
    bool HasStopped() const { return !running_.load(); }
    // RequestStop, then waits for the thread. The receiver is not called
    // once Stop returns.
    void Stop();

    // Turns taken so far (tests and benchmarks).
    uint64_t Turns() const { return turns_.load(); }

private:
    void Loop();
    // Pauses until the deadline or a stop; false on a stop.
    bool PauseUntil(std::chrono::steady_clock::time_point deadline);
    void Report(bool heard);

    std::unique_ptr<AudioSource> source_;
    AudioReceiver& receiver_;
    const std::atomic<int32_t>& intervalMs_;
    const int retryMs_;

    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> turns_{0};
    int heard_ = -1; // capture thread only: -1 unknown, 0 no, 1 yes
    std::thread thread_;
};
