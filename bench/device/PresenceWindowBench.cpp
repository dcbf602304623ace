// The main window's longest stall while a keyboard with three interfaces is
// unplugged and plugged in again and two presence watchers are reading: the
// presence module on an offscreen window, the plug raised from another thread
// as the udev monitor raises it. Two figures (goal: under one frame, 16.7 ms):
//   - the longest single event the window's thread handled (the posted
//     notifications among them), timed in QApplication::notify;
//   - the largest gap between ticks of a 1 ms timer on that thread, which
//     also counts the scheduler's delays on a loaded machine; the same gap
//     without a plug is printed for comparison.
#include "app/PresenceModule.h"
#include "device/DevicePresence.h"

#include "support/PageHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct GapMeter {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    void Tick()
    {
        const qint64 now = clock.nsecsElapsed();
        if (last != 0)
            longest = std::max(longest, now - last);
        last = now;
    }
    void Reset()
    {
        last = 0;
        longest = 0;
    }
};

// Times every event the window's thread handles; nested events count within
// the outermost one.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        longest = std::max(longest, clock.nsecsElapsed());
        --depth_;
        return handled;
    }
    qint64 longest = 0;

private:
    int depth_ = 0;
};

void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);

    PageHarness harness;
    PresenceModule& module = harness.Load<PresenceModule>(harness.Devices());
    auto transport = std::dynamic_pointer_cast<EmulatedHidTransport>(harness.Devices().Transport());
    const DevicePresence* presence = module.Presence();
    const auto reading = [&] {
        for (size_t i = 0; i < presence->WatcherCount(); ++i)
            if (!presence->Watcher(i).IsReading())
                return false;
        return true;
    };

    GapMeter meter;
    meter.clock.start();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { meter.Tick(); });
    timer.start(1);

    std::vector<double> quiet;
    std::vector<double> plugged;
    std::vector<double> longestEvent;
    for (int round = 0; round < 30; ++round) {
        while (!reading())
            RunFor(1);
        meter.Reset();
        RunFor(40);
        quiet.push_back(meter.longest / 1e6);

        meter.Reset();
        app.longest = 0;
        std::thread plugger([&] {
            transport->Unplug("legacy");
            transport->Plug("legacy");
        });
        RunFor(40);
        plugger.join();
        plugged.push_back(meter.longest / 1e6);
        longestEvent.push_back(app.longest / 1e6);
    }
    std::sort(longestEvent.begin(), longestEvent.end());
    std::printf("longest event on the window's thread around a replug median %6.3f ms  max %6.3f ms\n",
                longestEvent[longestEvent.size() / 2], longestEvent.back());
    std::sort(quiet.begin(), quiet.end());
    std::sort(plugged.begin(), plugged.end());
    std::printf("window's longest stall, 40 ms without a plug      median %6.3f ms  max %6.3f ms\n",
                quiet[quiet.size() / 2], quiet.back());
    std::printf("window's longest stall, 40 ms around a replug     median %6.3f ms  max %6.3f ms"
                "  (%zu tasks queued)\n",
                plugged[plugged.size() / 2], plugged.back(), harness.Tasks().Queued().size());
    module.Stop();
    return 0;
}
