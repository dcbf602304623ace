// The recorder on a real X display (Xvfb): key events come from XTest as
// they come from a keyboard, the main window grabs the keyboard while a
// second window holds the focus.

#include "MacroPageSupport.h"
#include "MacroSimulator.h"

#include "macros/MacroModel.h"
#include "store/ProfileDatabase.h"

#include "support/Subprocess.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace macro_ids;
using namespace std::chrono_literals;

// Key events from XTest on the test's own connection.
class FakeKeyboard {
public:
    // Opens its own connection to the display named by DISPLAY, which main sets to the Xvfb server
    // before any test runs; Ok reports whether that worked.
    FakeKeyboard() : display_(XOpenDisplay(nullptr)) {}
    ~FakeKeyboard()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool Ok() const { return display_ != nullptr; }
    void Key(const char* name, bool down)
    {
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
        XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
        // Xlib buffers requests, so the flush sends the fake event to the server now rather than
        // at some later call.
        XFlush(display_);
        // Each event its own event-loop turn, as typing gives them.
        PumpUntil([] { return false; }, 15);
    }
    // A press followed at once by its release, each given its own event-loop turn by Key.
    void Tap(const char* name)
    {
        Key(name, true);
        Key(name, false);
    }

private:
    Display* display_;
};

// A second top-level window whose line edit takes the focus, standing for another program; the
// constructor waits up to 2 s for the focus but does not check it, which the test does by typing
// into it.
struct OtherProgram {
    OtherProgram()
    {
        window.setWindowTitle(QStringLiteral("another program"));
        window.resize(300, 80);
        // The field is a child of window, so Qt deletes it with the window.
        field = new QLineEdit(&window);
        field->resize(280, 30);
        window.show();
        window.activateWindow();
        field->setFocus();
        PumpUntil([&] { return field->hasFocus(); }, 2000);
    }
    QWidget window;
    QLineEdit* field = nullptr;
};

std::vector<MacroStepEntry> Recorded(MacroPageFixture& f, int32_t id)
{
    return StepsFromRecords(f.Stored(id));
}

TEST(RecordOnX, KeysGoIntoTheMacroOnlyWithLeftAndRightApart)
{
    MacroPageFixture f;
    f.harness.Window().ShowWindow(kSwShow);
    PumpUntil([&] { return f.harness.Window().IsWindowVisible(); });
    OtherProgram other;
    FakeKeyboard keys;
    ASSERT_TRUE(keys.Ok());
    // The focus check proves the other window would get the keys.
    keys.Tap("b");
    // Typing into the field proves the focus is in the other window, so any key the recorder gets
    // later comes through the grab; the field is cleared so the check after the stop starts from
    // empty.
    ASSERT_TRUE(PumpUntil([&] { return other.field->text() == QStringLiteral("b"); })) << "focus is elsewhere";
    other.field->clear();

    const int32_t id = f.harness.Profiles().AddMacro(u"m");
    f.harness.Links().fillMacroList();
    // The page's clock reads real steady-clock milliseconds here, so recorded delays are the real
    // gaps between the fake events.
    f.page->SetClock([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    });
    f.Click(kStartRecording);
    ASSERT_TRUE(f.page->IsRecording());
    EXPECT_TRUE(f.page->HasKeyboardGrab());
    EXPECT_EQ(f.Control(kRecordingNote).GetText(), f.harness.Texts().LoadText(macro_texts::kRecordingGrabbed));
    PumpUntil([] { return false; }, 50);

    keys.Key("Shift_L", true);
    keys.Key("a", true);
    keys.Key("a", true); // the key held down repeats
    keys.Key("a", true);
    // The three downs of a give one pressed step: the expected list below has a single 65 press
    // before its release.
    keys.Key("a", false);
    keys.Key("Shift_L", false);
    // The volume key is typed but absent from the expected steps, so it is dropped; the right
    // Shift after it is stored as 161, apart from the left one's 160.
    keys.Tap("XF86AudioRaiseVolume");
    keys.Tap("Shift_R");
    ASSERT_TRUE(PumpUntil([&] { return f.Steps().GetItemCount() >= 6; })) << f.Steps().GetItemCount();
    f.harness.Screenshot("macro-page-recording-1033");

    f.Click(kStopRecording);
    PumpUntil([] { return false; }, 50);
    const auto steps = Recorded(f, id);
    // Six steps: left Shift down, A down, A up, left Shift up, right Shift down and up.
    ASSERT_EQ(steps.size(), 6u);
    const std::pair<int32_t, int32_t> expected[] = {{160, kStepPressed}, {65, kStepPressed}, {65, kStepReleased},
                                                    {160, kStepReleased}, {161, kStepPressed}, {161, kStepReleased}};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].value, expected[i].first) << i;
        EXPECT_EQ(steps[i].type, expected[i].second) << i;
    }
    EXPECT_EQ(steps[0].text, u"L_Shift");
    EXPECT_EQ(steps[1].text, u"A");
    EXPECT_EQ(steps[4].text, u"R_Shift");
    // Every delay but the last is at most 31000 ms, the cap on recorded gaps; the last step's
    // delay is 0.
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        EXPECT_LE(steps[i].delay, 31000);
    EXPECT_EQ(steps.back().delay, 0);
    // An empty field shows the grab kept every key from the window that had the focus.
    EXPECT_TRUE(other.field->text().isEmpty()) << "the other program got " << other.field->text().toStdString();

    // After the stop the keys go where the focus is again.
    other.window.activateWindow();
    other.field->setFocus();
    PumpUntil([&] { return other.field->hasFocus(); }, 2000);
    keys.Tap("c");
    EXPECT_TRUE(PumpUntil([&] { return other.field->text() == QStringLiteral("c"); }));
}

TEST(RecordOnX, AWindowThatCannotGrabStillRecordsWhatItIsGiven)
{
    // A hidden window cannot take the keyboard.
    MacroPageFixture f(2052);
    f.harness.Profiles().AddMacro(u"m");
    f.harness.Links().fillMacroList();
    f.Click(kStartRecording);
    ASSERT_TRUE(f.page->IsRecording());
    EXPECT_FALSE(f.page->HasKeyboardGrab());
    EXPECT_TRUE(f.Control(kRecordingNote).IsVisible());
    EXPECT_EQ(f.Control(kRecordingNote).GetText(), f.harness.Texts().LoadText(macro_texts::kRecordingFocusOnly));
    // Press hands the key to the page directly, not through X, so one step appears even without a
    // grab.
    f.Press(65, u"A");
    EXPECT_EQ(f.Steps().GetItemCount(), 1);
    f.Click(kStopRecording);
    EXPECT_FALSE(f.Control(kRecordingNote).IsVisible());
}

TEST(RecordOnX, RecordingScreenshotInChinese)
{
    MacroPageFixture f(2052);
    f.harness.Window().ShowWindow(kSwShow);
    PumpUntil([&] { return f.harness.Window().IsWindowVisible(); });
    const int32_t id = f.harness.Profiles().AddMacro(u"Macro 1");
    // Four stored steps of a Ctrl+C, so the screenshot shows a list of six once the tapped v adds
    // its press and release.
    SaveMacroSteps(f.harness.Profiles(), id,
                   std::vector<MacroStepEntry>{{u"L_Ctrl", 2, 162, 85}, {u"C", 2, 67, 120}, {u"C", 3, 67, 64},
                                               {u"L_Ctrl", 3, 162, 0}});
    f.harness.Links().fillMacroList();
    f.page->SetClock([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    });
    f.Click(kStartRecording);
    FakeKeyboard keys;
    keys.Tap("v");
    ASSERT_TRUE(PumpUntil([&] { return f.Steps().GetItemCount() == 6; }));
    f.harness.Screenshot("macro-page-recording-2052");
    f.Click(kStopRecording);
}

TEST(RecordOnX, TwoMoreKeysFillAMacroOfTwentyEightAndEndTheRecording)
{
    MacroPageFixture f;
    f.harness.Window().ShowWindow(kSwShow);
    PumpUntil([&] { return f.harness.Window().IsWindowVisible(); });
    const int32_t id = f.harness.Profiles().AddMacro(u"m");
    std::vector<MacroStepEntry> stored;
    // 14 pairs are 28 steps, two short of 30, so a single press and release fill the macro.
    for (int i = 0; i < 14; ++i) {
        stored.push_back({u"B", kStepPressed, 66, 5});
        stored.push_back({u"B", kStepReleased, 66, 5});
    }
    SaveMacroSteps(f.harness.Profiles(), id, stored);
    f.harness.Links().fillMacroList();
    // Forty seconds pass between the two keys.
    int64_t now = 0;
    // Every clock read adds 40 s, so the gap between the press and the release of a is far over
    // the cap and is stored as 31000.
    f.page->SetClock([&now] { return now += 40000; });
    f.Click(kStartRecording);
    ASSERT_TRUE(f.page->HasKeyboardGrab());
    PumpUntil([] { return false; }, 50);
    Text message;
    // The answer is set up before the keys, since the release ends the recording and shows text
    // 369 in a message box.
    f.AnswerNextBox(&message);
    FakeKeyboard keys;
    keys.Key("a", true);
    keys.Key("a", false);
    ASSERT_TRUE(PumpUntil([&] { return !message.empty(); }));
    EXPECT_EQ(message, f.harness.Texts().LoadText(369));
    EXPECT_FALSE(f.page->IsRecording());
    const auto steps = Recorded(f, id);
    ASSERT_EQ(steps.size(), 30u);
    // In recorded-gap mode the old last step keeps its delay of 5; only the new steps get measured
    // gaps.
    EXPECT_EQ(steps[27].delay, 5) << "the first new key leaves the stored last step alone";
    EXPECT_EQ(steps[28].value, 65);
    EXPECT_EQ(steps[28].delay, 31000);
    EXPECT_EQ(steps[29].type, kStepReleased);
    // The keyboard is free again: a key now records nothing.
    keys.Tap("c");
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(Recorded(f, id).size(), 30u);
}

TEST(RecordOnX, TheSimulatorRecordsKeysFromXTestWhileItHasTheKeyboard)
{
    // sim.Run runs a recording script built from the press and release lines below on the Xvfb
    // display, and the dump file is searched for the stored records.
    SimulatorRun sim;
    std::filesystem::create_directories(sim.Path("my files 宏"));
    const std::string keys = "press Control_R\npress F5\nrelease F5\nrelease Control_R\n"
                             "press XF86AudioMute\nrelease XF86AudioMute\n";
    SimulatorOptions options;
    options.display = std::getenv("DISPLAY");
    ASSERT_EQ(sim.Run(RecordingScript(sim, keys), options), 0) << sim.Output();
    const std::string steps = ControlLine(sim, "dump.txt", 120);
    // Right Ctrl is stored as 163 and F5 as 116; the records end with the right Ctrl release, so
    // the mute key left no step.
    EXPECT_NE(steps.find("records=[(\"R_Ctrl\",2,163,"), std::string::npos) << steps;
    EXPECT_NE(steps.find("(\"F5\",2,116,250),(\"F5\",3,116,"), std::string::npos) << steps;
    EXPECT_NE(steps.find("(\"R_Ctrl\",3,163,0)]"), std::string::npos) << steps;
}

} // namespace

int main(int argc, char** argv)
{
    // With -displayfd 1 Xvfb picks a free display number and writes it with a newline to standard
    // output; the number prefixed with a colon becomes DISPLAY, and Qt is forced onto xcb so the
    // windows live on that server.
    Subprocess display("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    // Five seconds without that line end the run with status 1 before any test.
    if (!display.WaitForOutput("\n", 5s)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const std::string name = ":" + display.Output().substr(0, display.Output().find('\n'));
    setenv("DISPLAY", name.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
