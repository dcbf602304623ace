#pragma once

#include "lighting/AudioSource.h"

#include <atomic>
#include <deque>
#include <mutex>

// A sound source driven by the test: each Read takes the next scripted step
// (a packet, a loss), or reports that nothing arrived. Open succeeds while
// the "server" is up. Thread-safe, as the test and the capture thread share it.
class FakeAudioSource : public AudioSource {
public:
    struct Step {
        AudioRead read = AudioRead::Packet;
        AudioPacket packet;
    };

    void Push(Step step)
    {
        std::lock_guard guard(lock_);
        steps_.push_back(std::move(step));
    }
    void PushPacket(std::vector<int16_t> samples, bool silent = false)
    {
        Push({AudioRead::Packet, AudioPacket{std::move(samples), silent}});
    }

    std::atomic<bool> serverUp{true};
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};

    bool Open() override
    {
        ++opens;
        return serverUp.load();
    }
    AudioRead Read(AudioPacket& packet) override
    {
        std::lock_guard guard(lock_);
        if (steps_.empty())
            return serverUp.load() ? AudioRead::Nothing : AudioRead::Lost;
        Step step = std::move(steps_.front());
        steps_.pop_front();
        packet = std::move(step.packet);
        return step.read;
    }
    void Close() override { ++closes; }

private:
    std::mutex lock_;
    std::deque<Step> steps_;
};
