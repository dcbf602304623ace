// Figures of the lighting page: what the animated effect preview costs the
// processor, how long a per-key click takes until the whole slot is stored,
// and how far apart the key reports of fast clicks reach the keyboard.
//
//   lighting_bench [seconds of preview, default 5]
//
// The page runs on the offscreen main window of the page harness, with the
// shipped layout, light-frame store and texts of the build tree's module
// folder and the emulated legacy keyboard.

#include "definitions/LayoutKeys.h"
#include "lighting/LightingIds.h"
#include "lighting/LightingPage.h"
#include "platform/Folders.h"
#include "ui/DListBox.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MButton.h"
#include "ui/MSlider.h"

#include "support/PageHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace lighting_ids;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Runs the event loop, idle between events, for ms.
void Pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The share of one core the process uses while the event loop runs for ms.
double CpuShare(int ms)
{
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Pump(ms);
    return (CpuSeconds() - cpu) / (static_cast<double>(wall.nsecsElapsed()) / 1e9) * 100.0;
}

std::string Summary(std::vector<double> values, const char* unit)
{
    if (values.empty())
        return "no values";
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))]; };
    char text[160];
    std::snprintf(text, sizeof text, "median %.2f %s, p95 %.2f %s, min %.2f, max %.2f (n = %zu)", at(0.5), unit,
                  at(0.95), unit, values.front(), values.back(), values.size());
    return text;
}

void LoadKeys(PageHarness& harness, KeyboardCtrl& picture)
{
    const LayoutKeys keys = ReadLayoutKeys(LayoutPath(GetModuleFolder(), harness.GetSelection().LayoutName()));
    const KeyboardPicture& p = keys.picture;
    picture.SetRect(p.xpos, p.ypos, p.xpos + p.width, p.ypos + p.height);
    picture.SetWidthAndHeight(p.width, p.height);
    for (const LayoutKey& key : keys.keys)
        picture.AddKeyItem(key.name, key.desc, key.code, {key.rect.left, key.rect.top, key.rect.right, key.rect.bottom}, {});
}

void ChooseMode(MDialog& window, int32_t mode)
{
    auto* list = window.FindControl<DListBox>(kModeList);
    for (int i = 0; i < list->GetItemCount(); ++i) {
        if (list->GetItemData(i) == mode)
            list->PerformClickItem(i);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    PageHarness harness(PageHarness::Kind::Legacy);
    harness.Load<LightingPage>();
    MDialog& window = harness.Window();
    KeyboardCtrl& picture = *window.FindControl<KeyboardCtrl>(kPicture);
    LoadKeys(harness, picture);
    window.ShowWindow(kSwShow);
    PageLinks::Call(harness.Links().loadLightModes);
    Pump(300);
    std::printf("lighting page: %zu keys\n", picture.GetKeyItems().size());
    std::printf("page without preview:     %.2f %% of one core\n", CpuShare(1000));

    // The preview of the wave (most keys change every frame) and of breathing
    // (every key changes), at the default and the highest speed.
    for (int mode : {3, 2}) {
        ChooseMode(window, mode);
        for (int speed : {2, 4}) {
            window.FindControl<MSlider>(kSpeedSlider)->PerformSlide(speed);
            harness.RunQueuedTasks();
            Pump(200);
            const double share = CpuShare(seconds * 1000);
            std::printf("preview mode %d speed %d:  %.2f %% of one core (%d frames, %d ms a frame)\n", mode, speed,
                        share, picture.GetPreviewFrameCount(), KeyboardCtrl::FrameIntervalMs(speed));
        }
    }
    harness.RunQueuedTasks();

    // A click on a key while a slot is edited: the picture's own toggle, then
    // what the page does before its paced report (which waits 32 ms by
    // design): every key item read back and the slot stored whole.
    ChooseMode(window, 7);
    harness.RunQueuedTasks();
    window.FindControl<MButton>(kApplyButton)->PerformClick();
    const std::vector<KeyboardCtrl::KeyItem> items = picture.GetKeyItems();
    std::vector<double> clickMs;
    for (int i = 0; i < 200; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const uint32_t code = items[static_cast<size_t>(i * 7) % items.size()].code;
        picture.SetKeyColor(code, picture.GetKeyColor(code) ? 0 : KeyboardCtrl::kDefaultEditColor);
        std::vector<KeyColour> keys;
        for (const KeyboardCtrl::KeyItem& item : picture.GetKeyItems())
            keys.push_back({item.code, item.color});
        StoreCustomSlot(harness.Profiles(), kLightProfile, 0, keys);
        clickMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("click to stored slot:     %s\n", Summary(clickMs, "ms").c_str());

    // Fast clicks through the page on the legacy keyboard: the gaps between
    // their key reports in the emulator's log.
    const size_t logged = harness.Keyboard().Log().size();
    for (int i = 0; i < 30; ++i)
        picture.PerformKeyClick(items[static_cast<size_t>(i * 5) % items.size()].code);
    window.FindControl<MButton>(kApplyButton)->PerformClick();
    std::vector<double> gaps;
    double last = -1;
    const std::vector<LoggedReport> log = harness.Keyboard().Log();
    for (size_t i = logged; i < log.size(); ++i) {
        const std::vector<uint8_t>& b = log[i].bytes;
        const bool key = b.size() > 6 && b[1] == 0x12 && b[2] == 0x34 && b[3] == 0x56 && b[4] == 0x78 && b[5] != 0x00
                         && b[5] != 0xFE;
        if (!key)
            continue;
        if (last >= 0)
            gaps.push_back(log[i].TimeMs() - last);
        last = log[i].TimeMs();
    }
    std::printf("gap between key reports:  %s\n", Summary(gaps, "ms").c_str());
    return 0;
}
