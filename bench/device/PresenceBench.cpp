// Figures of the presence watchers, on the emulated keyboards and on a pipe
// standing in for a device node:
//   - request report -> callback latency (goal: under 20 ms);
//   - Stop of a watcher blocked in its 3 s read (goal: under 100 ms);
//   - the window thread's longest call while a keyboard with three interfaces
//     is plugged in and two watchers reopen (goal: under one frame, 16.7 ms).
#include "base/Format.h"
#include "device/CancellableRead.h"
#include "device/DeviceChangeMatch.h"
#include "device/EmulatedHidTransport.h"
#include "device/PresenceWatcher.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void Print(const char* what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double share) { return samples[static_cast<size_t>(share * (samples.size() - 1))]; };
    std::printf("%-58s n=%3zu  median %8.3f ms  p99 %8.3f ms  max %8.3f ms\n", what, samples.size(), at(0.5),
                at(0.99), samples.back());
}

template <typename Predicate>
void WaitUntil(Predicate predicate)
{
    while (!predicate())
        std::this_thread::sleep_for(100us);
}

struct Fixture {
    Fixture()
    {
        EmulatedKeyboardSetup legacy;
        legacy.name = "legacy";
        legacy_ = transport_->AddKeyboard(legacy);
        EmulatedKeyboardSetup framed;
        framed.name = "framed";
        framed.productId = 0x0002;
        transport_->AddKeyboard(framed);
    }
    std::unique_ptr<PresenceWatcher> Watcher(uint16_t productId, int32_t deviceType)
    {
        auto watcher = std::make_unique<PresenceWatcher>(transport_, [this](int32_t, uint8_t) {
            std::lock_guard lock(mutex_);
            ++requests_;
            arrived_.notify_all();
        });
        watcher->Start(0x1209, productId, deviceType);
        WaitUntil([&] { return watcher->IsReading(); });
        return watcher;
    }

    std::shared_ptr<EmulatedHidTransport> transport_ = std::make_shared<EmulatedHidTransport>();
    std::shared_ptr<EmulatedKeyboard> legacy_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    int requests_ = 0;
};

void RequestLatency()
{
    Fixture fixture;
    auto watcher = fixture.Watcher(0x0001, 101);
    std::vector<double> samples;
    for (int i = 0; i < 300; ++i) {
        // Spread the reports over the read cycle, pauses included.
        std::this_thread::sleep_for(std::chrono::microseconds(i % 23 * 500));
        std::unique_lock lock(fixture.mutex_);
        const int before = fixture.requests_;
        const auto start = Clock::now();
        fixture.legacy_->SendRequest(static_cast<uint8_t>(i));
        fixture.arrived_.wait(lock, [&] { return fixture.requests_ > before; });
        samples.push_back(Ms(Clock::now() - start));
    }
    Print("request report -> callback (emulated keyboard)", samples);
}

void StopOfABlockedWatcher()
{
    Fixture fixture;
    std::vector<double> samples;
    for (int i = 0; i < 50; ++i) {
        auto watcher = fixture.Watcher(0x0001, 101);
        std::this_thread::sleep_for(5ms); // blocked in the read now
        const auto start = Clock::now();
        watcher->Stop();
        samples.push_back(Ms(Clock::now() - start));
    }
    Print("Stop of a watcher blocked in its read (emulated keyboard)", samples);

    // The descriptor path of the hidraw transport: a reader blocked in a 3 s
    // read on a node (a pipe here) and woken through its eventfd.
    samples.clear();
    for (int i = 0; i < 50; ++i) {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
        const int cancel = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        std::thread reader([&] {
            std::array<uint8_t, 4> report{};
            ReadUnlessCancelled(ends[0], cancel, report, 3000);
        });
        std::this_thread::sleep_for(5ms);
        const auto start = Clock::now();
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancel, &one, sizeof one);
        reader.join();
        samples.push_back(Ms(Clock::now() - start));
        for (int fd : {ends[0], ends[1], cancel})
            ::close(fd);
    }
    Print("cancel + join of a reader blocked on a descriptor", samples);
}

void StallDuringAPlug()
{
    Fixture fixture;
    std::vector<std::unique_ptr<PresenceWatcher>> watchers;
    watchers.push_back(fixture.Watcher(0x0001, 101));
    watchers.push_back(fixture.Watcher(0x0002, 201));
    std::vector<KeyboardEntry> entries(2);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].deviceType = i == 0 ? 101 : 201;
        entries[i].vendorId = 0x1209;
        entries[i].productId = static_cast<int32_t>(i + 1);
        entries[i].pathPattern = FormatText(u"VID_%04X&PID_%04X", 0x1209, entries[i].productId);
        entries[i].connected = 1;
    }
    std::vector<double> samples;
    for (int plug = 0; plug < 50; ++plug) {
        fixture.transport_->Unplug("legacy");
        fixture.transport_->Plug("legacy");
        WaitUntil([&] { return watchers[0]->IsReading() && watchers[1]->IsReading(); });
        std::this_thread::sleep_for(5ms); // both blocked in reads, as in use
        // What the window thread does per notification of the plug.
        for (const HidInterfaceInfo& info : fixture.legacy_->Interfaces()) {
            const auto start = Clock::now();
            const DeviceChangeOutcome outcome =
                MatchDeviceChange(kDeviceArrivalEvent, {kDeviceInterfaceHeader, info.path}, entries);
            if (outcome.matched)
                for (const auto& watcher : watchers)
                    watcher->Open();
            samples.push_back(Ms(Clock::now() - start));
        }
    }
    Print("window thread per arrival notification, two watchers", samples);
}

} // namespace

int main()
{
    RequestLatency();
    StopOfABlockedWatcher();
    StallDuringAPlug();
    return 0;
}
