#include "keys/KeyActionKinds.h"
#include "keys/KeyPage.h"
#include "platform/X11FocusSource.h"
#include "profiles/FocusFollowPage.h"
#include "profiles/ProfilePage.h"

#include "app/FakeSettings.h"
#include "support/PageHarness.h"
#include "support/XDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>

// From the window manager's focus change on a private X display to the first
// key-map report on the emulated keyboard's wire: the settle time, then the
// switch and the upload task (run where the test harness runs tasks, on the
// UI thread, as soon as it is queued). over_settle_ms is what the program
// adds to the settle time.
namespace {

void FocusChangeToFirstReport(benchmark::State& state)
{
    XDesktop desktop;
    if (!desktop.Ready()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    PageHarness harness;
    harness.Load<ProfilePage>();
    harness.Load<KeyPage>();
    PageLinks::Call(harness.Links().loadProfileList);
    ProfileDatabase& db = harness.Profiles();
    for (int key = 4; key <= 90; ++key) {
        db.SaveKeyAction({0, 2, 0, key, 0, u"", kKeyFunction, 0x05, 0, 0, u"B"});
        db.SaveKeyAction({0, 3, 0, key, 0, u"", kKeyFunction, 0x06, 0, 0, u"C"});
    }
    db.SetProfileApps(2, u"first");
    db.SetProfileApps(3, u"second");
    const uint32_t windows[] = {desktop.MakeWindow("first", "First"), desktop.MakeWindow("second", "Second")};
    FakeSettings settings;
    std::vector<FocusSourcePtr> sources;
    sources.push_back(std::make_unique<X11FocusSource>(desktop.Name()));
    harness.Load<FocusFollowPage>(settings, std::move(sources), std::vector<std::string>{});
    PageLinks::Call(harness.Links().showProfileApps);

    double overSettle = 0;
    size_t turn = 0;
    for (auto _ : state) {
        const size_t reports = harness.Keyboard().Log().size();
        QElapsedTimer timer;
        desktop.Activate(windows[turn++ % 2]);
        timer.start();
        while (harness.Tasks().IsIdle() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        harness.RunQueuedTasks();
        // The upload ran inline: its first report's time is in the log.
        const auto log = harness.Keyboard().Log();
        const double elapsedMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        double firstMs = elapsedMs;
        if (log.size() > reports)
            firstMs = elapsedMs - (log.back().TimeMs() - log[reports].TimeMs());
        state.SetIterationTime(firstMs / 1000.0);
        overSettle += firstMs - FocusFollowing::kSettleMs;
    }
    state.counters["over_settle_ms"] = overSettle / static_cast<double>(state.iterations());
}
BENCHMARK(FocusChangeToFirstReport)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

} // namespace
