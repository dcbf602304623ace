// The recorder on a real Wayland compositor (headless sway): keys typed
// through its virtual keyboard protocol (wtype, with a keymap of its own)
// reach the recorder's window, which has the focus but no grab.

#include "MacroPageSupport.h"

#include "macros/MacroModel.h"

#include "support/HeadlessCompositor.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace macro_ids;
using namespace std::chrono_literals;

HeadlessCompositor* compositor = nullptr;

TEST(RecordOnWayland, KeysTypedIntoTheWindowBecomeSteps)
{
    if (!compositor->Ready())
        GTEST_SKIP() << "no compositor with a virtual keyboard: " << compositor->Reason();
    if (!std::filesystem::exists("/usr/bin/wtype"))
        GTEST_SKIP() << "wtype is not installed";
    MacroPageFixture f;
    f.harness.Window().ShowWindow(kSwShow);
    QWidget* window = f.harness.Window().GetWidget();
    ASSERT_TRUE(PumpUntil([&] { return window->isActiveWindow(); }, 5000)) << "the window never got the focus";
    const int32_t id = f.harness.Profiles().AddMacro(u"m");
    f.harness.Links().fillMacroList();
    f.Click(kStartRecording);
    ASSERT_TRUE(f.page->IsRecording());
    EXPECT_FALSE(f.page->HasKeyboardGrab()) << "a Wayland compositor hands no program the keyboard";
    EXPECT_EQ(f.Control(kRecordingNote).GetText(), f.harness.Texts().LoadText(macro_texts::kRecordingFocusOnly));

    Subprocess typist("/usr/bin/wtype",
                      {"-P", "Shift_R", "-P", "a", "-p", "a", "-p", "Shift_R", "-k", "F5", "-k", "XF86AudioMute"},
                      {"WAYLAND_DISPLAY=" + compositor->Display()}, Subprocess::kWithErrors);
    ASSERT_EQ(typist.Wait(10s), 0) << typist.Output();
    ASSERT_TRUE(PumpUntil([&] { return f.Steps().GetItemCount() >= 6; }, 5000)) << f.Steps().GetItemCount();
    f.Click(kStopRecording);
    EXPECT_FALSE(f.Control(kRecordingNote).IsVisible());

    const auto steps = StepsFromRecords(f.Stored(id));
    ASSERT_EQ(steps.size(), 6u) << "the mute key is not recorded";
    const std::pair<int32_t, int32_t> expected[] = {{161, kStepPressed}, {65, kStepPressed}, {65, kStepReleased},
                                                    {161, kStepReleased}, {116, kStepPressed}, {116, kStepReleased}};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].value, expected[i].first) << i;
        EXPECT_EQ(steps[i].type, expected[i].second) << i;
    }
    EXPECT_EQ(steps[0].text, u"R_Shift");
    EXPECT_EQ(steps[1].text, u"A");
    EXPECT_EQ(steps[4].text, u"F5");
}

} // namespace

int main(int argc, char** argv)
{
    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway);
    compositor = &sway;
    // The test's own runtime folder; the compositor's belongs to its user.
    TempFolder runtime;
    std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    std::unique_ptr<QApplication> app;
    std::unique_ptr<Subprocess> keeper;
    if (sway.Ready()) {
        setenv("WAYLAND_DISPLAY", sway.Display().c_str(), 1);
        // A seat with no keyboard gains one only while a virtual keyboard
        // exists, and a client asks for it only then: a keyboard that stays
        // for the whole run, so the window has it before keys are typed.
        if (std::filesystem::exists("/usr/bin/wtype"))
            keeper = std::make_unique<Subprocess>("/usr/bin/wtype", std::vector<std::string>{"-s", "3600000"});
        setenv("QT_QPA_PLATFORM", "wayland", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    app = std::make_unique<QApplication>(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
