/*
 * Tests the macro page's recorder without a real display. MacroPageFixture feeds key messages
 * through Hook, Press and Release, or Qt key events sent to the window, and sets the page clock
 * through now. Hook returns 1 for a message the recorder swallows and 0 for one it passes on.
 * Steps stay in memory while recording and reach the profile database only when recording stops,
 * whether by the stop button, the thirty-step limit or a list refill. Delays are measured between
 * events and capped at 31000 ms, with the last step at 0, unless a delay mode fills them.
 */
#include "MacroPageSupport.h"

#include "macros/MacroModel.h"
#include "store/ProfileDatabase.h"
#include "ui/CRadioButton.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using namespace macro_ids;

int32_t AddMacro(PageHarness& h, const std::vector<MacroStepEntry>& steps)
{
    const int32_t id = h.Profiles().AddMacro(u"m");
    SaveMacroSteps(h.Profiles(), id, steps);
    return id;
}

// Gives 2 × pairs steps on key 65; with the default type they alternate pressed and released, with
// any other type both steps of a pair carry that type, so Pairs(14) is 28 steps.
std::vector<MacroStepEntry> Pairs(int pairs, int32_t type = kStepPressed)
{
    std::vector<MacroStepEntry> steps;
    for (int i = 0; i < pairs; ++i) {
        steps.push_back({u"A", type, 65, 0});
        steps.push_back({u"A", type == kStepPressed ? kStepReleased : type, 65, 0});
    }
    return steps;
}

// Checks only the chosen radio of the three, clicks it so the page reacts to the mode, then writes
// the gap text, which is written in every mode.
void ChooseMode(MacroPageFixture& f, int radio, const Text& gap = u"10")
{
    for (int id : {kRecordedGapsRadio, kNoGapsRadio, kFixedGapRadio})
        dynamic_cast<CRadioButton&>(f.Control(id)).SetCheck(id == radio ? 1 : 0);
    f.Click(radio);
    f.Control(kFixedGap).SetText(gap);
}

TEST(Recording, LocksThePageAndStoresWhatWasTypedWhenStopped)
{
    MacroPageFixture f;
    const int32_t id = AddMacro(f.harness, {});
    f.harness.Links().fillMacroList();
    // Before recording, Hook returns 0 and the key goes on untouched.
    EXPECT_EQ(f.Hook(key_messages::kKeyDown, 65), 0) << "no recording, nothing is taken";

    f.Click(kStartRecording);
    ASSERT_TRUE(f.page->IsRecording());
    EXPECT_FALSE(f.Control(kStartRecording).IsVisible());
    EXPECT_TRUE(f.Control(kStopRecording).IsVisible());
    EXPECT_TRUE(f.Control(kStopRecording).IsEnabled());
    EXPECT_TRUE(f.Control(kRecordingNote).IsVisible());
    for (int control : kLockedWhileRecording)
        EXPECT_FALSE(f.Control(control).IsEnabled()) << "control " << control;

    // Worked delays: left Shift down at 5000 with the next event at 5040 gives 40; right Shift
    // down at 5040 with the next event at 45100 gives 40060, stored as 31000; the two releases and
    // the Alt all come at 45100 and get 0.
    f.now = 5000;
    f.Press(160, u"Shift");
    f.now = 5040;
    f.Press(16, u"Shift");  // the generic code of a left key: a repeat of 160
    f.Press(161, u"Shift");
    f.now = 45100;  // 40 s pass
    f.Release(161, u"Shift");
    f.Release(160, u"Shift");
    // The system key-down of 18 is stored as left Alt, 164.
    EXPECT_EQ(f.Hook(key_messages::kSysKeyDown, 18, u"Alt"), 1);
    EXPECT_EQ(f.Hook(0x0100 + 9, 65), 1) << "other messages are swallowed, not recorded";
    // A key code of 0 is also swallowed but leaves no step.
    EXPECT_EQ(f.Hook(key_messages::kKeyDown, 0), 1);
    EXPECT_TRUE(f.Stored(id).empty()) << "stored when the recording ends";

    f.Click(kStopRecording);
    EXPECT_FALSE(f.page->IsRecording());
    EXPECT_TRUE(f.Control(kStartRecording).IsVisible());
    EXPECT_FALSE(f.Control(kStopRecording).IsVisible());
    EXPECT_FALSE(f.Control(kRecordingNote).IsVisible());
    for (int control : kLockedWhileRecording)
        EXPECT_TRUE(f.Control(control).IsEnabled()) << "control " << control;
    EXPECT_FALSE(f.Control(kFixedGap).IsEnabled()) << "the gap field keeps its own state";
    const std::vector<MacroStepEntry> expected = {
        {u"L_Shift", kStepPressed, 160, 40}, {u"R_Shift", kStepPressed, 161, 31000},
        {u"R_Shift", kStepReleased, 161, 0}, {u"L_Shift", kStepReleased, 160, 0},
        {u"L_Alt", kStepPressed, 164, 0},
    };
    EXPECT_EQ(StepsFromRecords(f.Stored(id)), expected);
    EXPECT_EQ(f.Hook(key_messages::kKeyDown, 65), 0);
}

TEST(Recording, MediaKeysAreSwallowedAndNotRecorded)
{
    MacroPageFixture f;
    const int32_t id = AddMacro(f.harness, {});
    f.harness.Links().fillMacroList();
    f.Click(kStartRecording);
    // Each of these codes, down and up, is swallowed during the recording, and the stored macro
    // stays empty.
    for (int32_t media : {166, 173, 175, 179, 183}) {
        EXPECT_EQ(f.Hook(key_messages::kKeyDown, media), 1);
        EXPECT_EQ(f.Hook(key_messages::kKeyUp, media), 1);
    }
    f.Click(kStopRecording);
    EXPECT_TRUE(f.Stored(id).empty());
}

TEST(Recording, DelayModesFillThePauses)
{
    {
        MacroPageFixture f;
        const int32_t id = AddMacro(f.harness, {});
        f.harness.Links().fillMacroList();
        // No-gaps mode: the 700 and 300 ms pauses still leave every one of the six stored delays
        // at 0.
        ChooseMode(f, kNoGapsRadio);
        f.Click(kStartRecording);
        for (int i = 0; i < 3; ++i) {
            f.now += 700;
            f.Press(65 + i);
            f.now += 300;
            f.Release(65 + i);
        }
        f.Click(kStopRecording);
        for (const MacroRecord& r : f.Stored(id))
            EXPECT_EQ(r.delay_time, 0);
        EXPECT_EQ(f.Stored(id).size(), 6u);
    }
    {
        MacroPageFixture f;
        const int32_t id = AddMacro(f.harness, Pairs(1));
        f.harness.Links().fillMacroList();
        // A fixed gap of 55 over one stored pair: the stored press keeps 0, the stored last step
        // and the new press get 55, and the new last step gets 0, though 5000 ms pass before the
        // release.
        ChooseMode(f, kFixedGapRadio, u"55");
        f.Click(kStartRecording);
        f.Press(66);
        f.now += 5000;
        f.Release(66);
        f.Click(kStopRecording);
        std::vector<int32_t> delays;
        for (const MacroRecord& r : f.Stored(id))
            delays.push_back(r.delay_time);
        EXPECT_EQ(delays, (std::vector<int32_t>{0, 55, 55, 0})) << "the earlier last step gets the gap too";
    }
}

TEST(Recording, StopsItselfAtThirtyStepsAndSaysSo)
{
    MacroPageFixture f;
    const int32_t id = AddMacro(f.harness, Pairs(14));
    f.harness.Links().fillMacroList();
    f.Click(kStartRecording);
    // 28 stored steps plus this press make 29, so the recording goes on.
    f.Press(66);
    EXPECT_TRUE(f.page->IsRecording());
    Text message;
    // The answer is set before the release because the thirtieth step stops the recording and
    // opens the box.
    f.AnswerNextBox(&message);
    f.Release(66);
    EXPECT_FALSE(f.page->IsRecording()) << "stopped and saved first";
    EXPECT_EQ(f.Stored(id).size(), 30u);
    ASSERT_TRUE(PumpUntil([&] { return !message.empty(); }));
    EXPECT_EQ(message, f.harness.Texts().LoadText(369));
    // Afterwards Hook returns 0 and the macro stays at 30.
    EXPECT_EQ(f.Hook(key_messages::kKeyDown, 67), 0);
    EXPECT_EQ(f.Stored(id).size(), 30u);
}

TEST(Recording, AFullMacroDoesNotStartButUncountedStepsLeaveRoom)
{
    MacroPageFixture f;
    // Pairs(15) is 30 steps, already full, so the start is refused with text 369 and the start
    // button stays.
    std::vector<MacroStepEntry> full = Pairs(15);
    const int32_t fullId = AddMacro(f.harness, full);
    std::vector<MacroStepEntry> roomy = Pairs(14);
    // Five uncounted steps on top of 28 leave the count at 28, so this second macro may record.
    for (int i = 0; i < 5; ++i)
        roomy.push_back({u"note", kStepUncounted, 0, 0});
    AddMacro(f.harness, roomy);
    f.harness.Links().fillMacroList();

    Text message;
    f.AnswerNextBox(&message);
    f.Click(kStartRecording);
    EXPECT_FALSE(f.page->IsRecording());
    EXPECT_EQ(message, f.harness.Texts().LoadText(369));
    EXPECT_TRUE(f.Control(kStartRecording).IsVisible());
    EXPECT_EQ(f.Stored(fullId).size(), 30u);

    f.List().PerformClickItem(1);
    f.Click(kStartRecording);
    EXPECT_TRUE(f.page->IsRecording());
    f.Click(kStopRecording);
}

TEST(Recording, ARefillWhileRecordingStoresTheStepsFirst)
{
    MacroPageFixture f;
    AddMacro(f.harness, Pairs(1));
    const int32_t second = AddMacro(f.harness, {});
    f.harness.Links().fillMacroList();
    f.List().PerformClickItem(1);
    f.Click(kStartRecording);
    f.Press(70);
    // Refilling the list mid-recording stops it and stores the one pressed step into the selected
    // second macro, and the list is enabled again.
    f.harness.Links().fillMacroList();
    EXPECT_FALSE(f.page->IsRecording());
    EXPECT_EQ(f.Stored(second).size(), 1u);
    EXPECT_TRUE(f.Control(kMacroList).IsEnabled());
}

// Where the window system refuses the grab (a Wayland desktop), the keys
// typed into the window are recorded, also those of a keymap of its own, and
// the note says what cannot be; a recording that got no key says so at the
// stop, in either language.
TEST(Recording, WithoutTheGrabTheWindowsKeysAreRecordedAndNoneIsNotQuiet)
{
    for (const int32_t language : {1033, 2052}) {
        MacroPageFixture f(language);
        const TextCatalogue& texts = f.harness.Texts();
        const int32_t id = AddMacro(f.harness, {});
        f.harness.Links().fillMacroList();
        f.Click(kStartRecording);
        ASSERT_TRUE(f.page->IsRecording());
        // The test platform gives no grab, so the note shows the focus-only text.
        ASSERT_FALSE(f.page->HasKeyboardGrab()) << "this platform gives no grab";
        EXPECT_EQ(f.Control(kRecordingNote).GetText(), texts.LoadText(macro_texts::kRecordingFocusOnly));
        f.Click(kStopRecording);
        // A stop with no key keeps the note visible with the no-key text; both texts are checked
        // to name Alt+Tab and Super.
        EXPECT_TRUE(f.Control(kRecordingNote).IsVisible()) << language;
        const Text noKey = f.Control(kRecordingNote).GetText();
        EXPECT_EQ(noKey, texts.LoadText(macro_texts::kRecordingSawNoKey));
        for (const Text& told : {noKey, texts.LoadText(macro_texts::kRecordingFocusOnly)}) {
            EXPECT_NE(told.find(u"Alt+Tab"), Text::npos) << language;
            EXPECT_NE(told.find(u"Super"), Text::npos) << language;
        }

        f.Click(kStartRecording);
        EXPECT_EQ(f.Control(kRecordingNote).GetText(), texts.LoadText(macro_texts::kRecordingFocusOnly));
        QWidget* window = f.harness.Window().GetWidget();
        // QKeyEvent's arguments after the modifiers are the native scan code, native virtual key
        // and native modifiers, then the text.
        auto send = [&](QEvent::Type type, int qtKey, uint32_t keycode, uint32_t keysym, const QString& text) {
            QKeyEvent event(type, qtKey, Qt::NoModifier, keycode, keysym, 0, text);
            QCoreApplication::sendEvent(window, &event);
        };
        // A platform without native codes; then F5 from a keymap that has
        // put it on the keycode of Escape.
        send(QEvent::KeyPress, Qt::Key_A, 0, 0, QStringLiteral("a"));
        send(QEvent::KeyRelease, Qt::Key_A, 0, 0, QStringLiteral("a"));
        // Scan code 9 with keysym 0xffc2 and Qt key F5 is stored as F5, 116, so the recorder does
        // not take the key from the scan code alone.
        send(QEvent::KeyPress, Qt::Key_F5, 9, 0xffc2, {});
        send(QEvent::KeyRelease, Qt::Key_F5, 9, 0xffc2, {});
        f.Click(kStopRecording);
        EXPECT_FALSE(f.Control(kRecordingNote).IsVisible()) << "keys came: nothing to tell";
        const auto steps = StepsFromRecords(f.Stored(id));
        ASSERT_EQ(steps.size(), 4u) << language;
        const std::pair<int32_t, int32_t> expected[] = {
            {65, kStepPressed}, {65, kStepReleased}, {116, kStepPressed}, {116, kStepReleased}};
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].value, expected[i].first) << i;
            EXPECT_EQ(steps[i].type, expected[i].second) << i;
        }
        EXPECT_EQ(steps[0].text, u"A");
        EXPECT_EQ(steps[2].text, u"F5");

        // The note of an empty recording goes with the next refill.
        f.Click(kStartRecording);
        f.Click(kStopRecording);
        EXPECT_TRUE(f.Control(kRecordingNote).IsVisible());
        f.harness.Links().fillMacroList();
        EXPECT_FALSE(f.Control(kRecordingNote).IsVisible());
    }
}

} // namespace
