// Figures of the lighting page: what the animated effect preview costs the
// processor, how long a per-key click takes until the slot is stored, and how
// far apart fast clicks reach the keyboard.
//
//   lighting_bench [seconds of preview, default 5]
//
// Runs offscreen in the build tree's module folder, with the shipped layout
// and light-frame store.

#include "definitions/LayoutKeys.h"
#include "device/EmulatedHidTransport.h"
#include "device/HidDeviceManager.h"
#include "lighting/LightSettings.h"
#include "protocol/LightingCommands.h"
#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kModule = std::filesystem::read_symlink("/proc/self/exe").parent_path();

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

class PictureDialog : public MDialog {
public:
    std::function<void(uint32_t)> onKey;

    void InitUI() override
    {
        picture = CreateControl<KeyboardCtrl>(69, {60, 60, 1140, 470});
        const LayoutKeys layout = ReadLayoutKeys(Utf8ToText((kModule / "layouts" / "orva87.xml").string()));
        picture->SetWidthAndHeight(layout.picture.width, layout.picture.height);
        for (const LayoutKey& key : layout.keys) {
            picture->AddKeyItem(key.name, key.desc, key.code,
                                {key.rect.left, key.rect.top, key.rect.right, key.rect.bottom}, {});
        }
    }
    LResult OnMessage(int id, int code, WParam wParam, LParam) override
    {
        if (id == 69 && code == kNotifyClick && onKey)
            onKey(static_cast<uint32_t>(wParam));
        return 1;
    }

    KeyboardCtrl* picture = nullptr;
};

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
    return (CpuSeconds() - cpu) / (wall.nsecsElapsed() / 1e9) * 100.0;
}

std::string Percentiles(std::vector<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))]; };
    char text[160];
    std::snprintf(text, sizeof text, "median %.2f %s, p95 %.2f %s, min %.2f, max %.2f (n = %zu)", at(0.5), unit,
                  at(0.95), unit, values.front(), values.back(), values.size());
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    PictureDialog dialog;
    dialog.Create(nullptr, u"lighting bench", 0, 0, 1200, 720);
    dialog.ShowWindow(kSwShow);
    Pump(300);

    // Preview: the wave, where most keys change on every frame.
    LightFrameDatabase frames;
    if (!frames.OpenLightFrames(Utf8ToText(kModule.string() + "/"))) {
        std::fprintf(stderr, "no light-frame store beside the program\n");
        return 1;
    }
    std::printf("lighting bench: %zu keys\n", dialog.picture->GetKeyItems().size());
    const double idle = CpuShare(1000);
    std::printf("idle page:                %.2f %% of one core\n", idle);
    for (int mode : {3, 2}) {
        dialog.picture->SetLightModeData(LoadPreviewFrames(frames, mode));
        dialog.picture->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
        for (int speed : {2, 4}) {
            dialog.picture->SetLightSpeed(speed);
            const double share = CpuShare(seconds * 1000);
            std::printf("preview mode %d speed %d:  %.2f %% of one core (%d frames, %d ms a frame)\n", mode, speed,
                        share, dialog.picture->GetPreviewFrameCount(), KeyboardCtrl::FrameIntervalMs(speed));
        }
        dialog.picture->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    }

    // Per-key click until the whole slot is stored, without the paced send.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "orva-lighting-bench";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "db");
    ProfileDatabase db;
    db.OpenForModel(Utf8ToText(scratch.string() + "/"), u"ORVA 87_V1");
    dialog.picture->SetKeyColorDisplay(true);
    std::vector<double> clickMs;
    std::chrono::steady_clock::time_point clicked;
    dialog.onKey = [&](uint32_t) {
        std::vector<KeyColour> keys;
        for (const KeyboardCtrl::KeyItem& item : dialog.picture->GetKeyItems())
            keys.push_back({item.code, item.color});
        StoreCustomSlot(db, kLightProfile, 1, keys);
        clickMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count());
    };
    const std::vector<KeyboardCtrl::KeyItem> items = dialog.picture->GetKeyItems();
    for (int i = 0; i < 200; ++i) {
        clicked = std::chrono::steady_clock::now();
        dialog.picture->PerformKeyClick(items[static_cast<size_t>(i * 7) % items.size()].code);
    }
    std::printf("click to stored slot:     %s\n", Percentiles(clickMs, "ms").c_str());

    // Fast clicks on a legacy keyboard: the gap between their key reports.
    auto transport = std::make_shared<EmulatedHidTransport>();
    EmulatedKeyboardSetup setup;
    setup.name = "legacy";
    setup.productId = 0x0001;
    transport->AddKeyboard(setup);
    HidDeviceManager manager(transport);
    manager.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
    manager.Refresh();
    LightingCommands commands(db, KeyboardCommands(manager, 1, manager.FindDevice(0x1209, 0x0001)));
    dialog.onKey = [&](uint32_t code) {
        std::vector<KeyColour> keys;
        for (const KeyboardCtrl::KeyItem& item : dialog.picture->GetKeyItems())
            keys.push_back({item.code, item.color});
        StoreCustomSlot(db, kLightProfile, 1, keys);
        commands.SendCustomLightKey(code, dialog.picture->GetKeyColor(code) != 0);
    };
    for (int i = 0; i < 30; ++i)
        dialog.picture->PerformKeyClick(items[static_cast<size_t>(i * 5) % items.size()].code);
    std::vector<double> gaps;
    double last = -1;
    for (const LoggedReport& report : transport->Log().Entries()) {
        const auto& b = report.bytes;
        const bool key = b.size() > 6 && b[1] == 0x12 && b[2] == 0x34 && b[3] == 0x56 && b[4] == 0x78 && b[5] != 0x00
                         && b[5] != 0xFE;
        if (!key)
            continue;
        if (last >= 0)
            gaps.push_back(report.TimeMs() - last);
        last = report.TimeMs();
    }
    std::printf("gap between key reports:  %s\n", Percentiles(gaps, "ms").c_str());
    std::filesystem::remove_all(scratch);
    return 0;
}
