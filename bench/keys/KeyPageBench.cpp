#include "definitions/LayoutKeys.h"
#include "definitions/LayoutDefinition.h"
#include "platform/Folders.h"
#include "keys/KeyPage.h"
#include "keys/KeyPageIds.h"
#include "profiles/ProfilePage.h"
#include "ui/KeyFuncControl.h"
#include "ui/KeyboardCtrl.h"

#include "support/PageHarness.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

// The key page's answers to the user, each measured up to the repainted
// picture: they run on the UI thread and must stay well inside one frame.
namespace {

using namespace key_page_ids;

// Both pages on a shown window with the shipped layout's keys in the picture.
struct Pages {
    Pages()
    {
        harness.Load<ProfilePage>();
        keys = &harness.Load<KeyPage>();
        keys->SetNotice([](int, int) {});
        picture = harness.Window().FindControl<KeyboardCtrl>(kPicture);
        picker = harness.Window().FindControl<KeyFuncControl>(kFunctionPicker);
        const LayoutKeys keys = ReadLayoutKeys(LayoutPath(GetModuleFolder(), harness.GetSelection().LayoutName()));
        const KeyboardPicture& p = keys.picture;
        picture->SetRect(p.xpos, p.ypos, p.xpos + p.width, p.ypos + p.height);
        picture->SetWidthAndHeight(p.width, p.height);
        for (const LayoutKey& key : keys.keys) {
            picture->AddKeyItem(key.name, key.desc, key.code,
                                {key.rect.left, key.rect.top, key.rect.right, key.rect.bottom}, {});
            codes.push_back(static_cast<int32_t>(key.code));
        }
        PageLinks::Call(harness.Links().loadProfileList);
        harness.Window().ShowWindow(kSwShow);
        QApplication::processEvents();
    }
    PageHarness harness;
    KeyPage* keys = nullptr;
    KeyboardCtrl* picture = nullptr;
    KeyFuncControl* picker = nullptr;
    std::vector<int32_t> codes;
};

// A click on a key, then a function picked: stored, marked, tipped and the
// picture repainted (the upload runs later on the worker and is not timed).
void ClickThenPickToMarkAndTip(benchmark::State& state)
{
    Pages pages;
    int round = 0;
    for (auto _ : state) {
        pages.picture->PerformKeyClick(0x04);
        pages.picker->PerformPick(round++ % 2 ? 0x05 : 0x06);
        pages.picture->GetWidget()->repaint();
        pages.harness.Tasks().RunQueued(TaskTable{}); // drops the queued uploads
    }
}
BENCHMARK(ClickThenPickToMarkAndTip)->Unit(benchmark::kMicrosecond);

// The keys of a profile with every key of the layout assigned: read, marked,
// tipped and the picture repainted.
void ShowProfileKeysRepaint87(benchmark::State& state)
{
    Pages pages;
    const int32_t profile = pages.harness.GetSelection().CurrentProfile();
    for (const int32_t code : pages.codes)
        pages.harness.Profiles().SaveKeyAction({0, profile, 0, code, 0, u"", 2, code, 0, 0, u"Label 标签"});
    for (auto _ : state) {
        pages.keys->ShowProfileKeys(profile);
        pages.picture->GetWidget()->repaint();
    }
    state.counters["marked"] = static_cast<double>(pages.codes.size());
}
BENCHMARK(ShowProfileKeysRepaint87)->Unit(benchmark::kMicrosecond);

} // namespace
