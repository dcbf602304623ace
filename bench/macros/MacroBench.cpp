// The macro page's hot paths on the UI thread, each of which must stay well
// below one 16 ms frame: showing a macro of 30 steps after the macro list's
// selection changed, saving 30 steps after a step moved, and what the
// recorder adds to each key event (the grab's event filter, the window
// message, the recorder's rules and the appended row) over a key event that
// reaches a window without a recording.
//
// Run with QT_QPA_PLATFORM=offscreen (set when unset) from the build tree.

#include "macros/KeyCodes.h"
#include "macros/MacroModel.h"
#include "macros/MacroPage.h"
#include "macros/MacroPageIds.h"
#include "store/ProfileDatabase.h"
#include "ui/CRecordList.h"
#include "ui/DListBox.h"

#include "support/PageHarness.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace macro_ids;

std::vector<MacroStepEntry> ThirtySteps()
{
    std::vector<MacroStepEntry> steps;
    for (int i = 0; i < 15; ++i) {
        steps.push_back({u"L_Shift", kStepPressed, 160, 40 + i});
        steps.push_back({u"L_Shift", kStepReleased, 160, 12});
    }
    return steps;
}

struct Page {
    Page()
    {
        page = &harness.Load<MacroPage>();
        for (int m = 0; m < 2; ++m) {
            const int32_t id = harness.Profiles().AddMacro(m == 0 ? u"first" : u"second");
            SaveMacroSteps(harness.Profiles(), id, ThirtySteps());
        }
        harness.Links().fillMacroList();
    }
    DListBox& List() { return *harness.Window().FindControl<DListBox>(kMacroList); }
    CRecordList& Steps() { return *harness.Window().FindControl<CRecordList>(kStepList); }

    PageHarness harness;
    MacroPage* page = nullptr;
};

void BM_ShowMacroAfterSelectionChange(benchmark::State& state)
{
    Page p;
    int entry = 0;
    for (auto _ : state) {
        entry = 1 - entry;
        p.List().PerformClickItem(entry);
        benchmark::DoNotOptimize(p.Steps().GetItemCount());
    }
    if (p.Steps().GetItemCount() != 30)
        state.SkipWithError("the macro was not shown");
}
BENCHMARK(BM_ShowMacroAfterSelectionChange)->Unit(benchmark::kMicrosecond);

void BM_SaveThirtyStepsAfterMove(benchmark::State& state)
{
    Page p;
    p.Steps().PerformClickItem(10);
    bool up = true;
    for (auto _ : state) {
        p.harness.Notify(up ? kStepUp : kStepDown, kNotifyClick);
        up = !up;
    }
    std::vector<MacroRecord> stored;
    if (p.harness.Profiles().ListMacroRecords(static_cast<int32_t>(p.List().GetCurData()), stored) != 30)
        state.SkipWithError("the steps were not saved");
}
BENCHMARK(BM_SaveThirtyStepsAfterMove)->Unit(benchmark::kMicrosecond);

// Key events as the window system delivers them, X keycode as scan code.
class KeyStream {
public:
    explicit KeyStream(QWidget* target) : target_(target) {}
    void Next()
    {
        const uint32_t keycode = pressed_ ? 50u : 62u; // Shift_L, then Shift_R
        QKeyEvent event(pressed_ ? QEvent::KeyRelease : QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, keycode, 0,
                        0);
        QCoreApplication::sendEvent(target_, &event);
        pressed_ = !pressed_;
    }

private:
    QWidget* target_;
    bool pressed_ = false;
};

void BM_KeyEventWithoutRecording(benchmark::State& state)
{
    Page p;
    KeyStream keys(p.harness.Window().GetWidget());
    for (auto _ : state)
        keys.Next();
}
BENCHMARK(BM_KeyEventWithoutRecording)->Unit(benchmark::kMicrosecond);

void BM_KeyEventWhileRecording(benchmark::State& state)
{
    Page p;
    const int32_t id = static_cast<int32_t>(p.List().GetCurData());
    p.harness.Profiles().DeleteMacroRecords(id);
    p.harness.Notify(kMacroList, kNotifySelChange);
    p.harness.Notify(kStartRecording, kNotifyClick);
    KeyStream keys(p.harness.Window().GetWidget());
    int events = 0;
    for (auto _ : state) {
        keys.Next();
        // The step limit ends a recording: start again outside the timing.
        if (++events == 28) {
            state.PauseTiming();
            p.harness.Notify(kStopRecording, kNotifyClick);
            p.harness.Profiles().DeleteMacroRecords(id);
            p.harness.Notify(kMacroList, kNotifySelChange);
            p.harness.Notify(kStartRecording, kNotifyClick);
            events = 0;
            state.ResumeTiming();
        }
    }
    if (!p.page->IsRecording())
        state.SkipWithError("the recording did not run");
    p.harness.Notify(kStopRecording, kNotifyClick);
}
BENCHMARK(BM_KeyEventWhileRecording)->Unit(benchmark::kMicrosecond);

} // namespace
