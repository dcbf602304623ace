#include "macros/KeyCodes.h"
#include "macros/MacroRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The recorder writing into a plain list, as the page's step list.
struct Recording {
    Recording()
        : recorder(MacroRecorder::Sink{[this](int32_t d) { steps.back().delay = d; },
                                       [this](const MacroStepEntry& s) { steps.push_back(s); }})
    {
    }
    bool Key(bool pressed, int32_t code, int64_t at) { return recorder.OnKey(pressed, code, u"k", at); }

    std::vector<MacroStepEntry> steps;
    MacroRecorder recorder;
};

std::vector<int32_t> Delays(const std::vector<MacroStepEntry>& steps)
{
    std::vector<int32_t> out;
    for (const MacroStepEntry& s : steps)
        out.push_back(s.delay);
    return out;
}

TEST(MacroRecorder, GapsAreMeasuredBetweenEventsAndCapped)
{
    Recording r;
    r.steps.push_back({u"old", 3, 65, 0});
    r.recorder.Start(kDelayRecorded, 10, 1);
    r.Key(true, 65, 1000);   // the first event leaves the previous step alone
    r.Key(false, 65, 1120);
    r.Key(true, 66, 41120);  // 40 s later
    r.Key(false, 66, 41000); // the clock went back
    EXPECT_EQ(Delays(r.steps), (std::vector<int32_t>{0, 120, 31000, 31000, 0}));
    EXPECT_EQ(r.steps[1].type, kStepPressed);
    EXPECT_EQ(r.steps[2].type, kStepReleased);
    EXPECT_EQ(r.recorder.Count(), 5);
}

TEST(MacroRecorder, DelayModesNoneAndFixed)
{
    Recording none;
    none.recorder.Start(kDelayNone, 10, 0);
    for (int i = 0; i < 4; ++i)
        none.Key(i % 2 == 0, 65, i * 700);
    EXPECT_EQ(Delays(none.steps), (std::vector<int32_t>{0, 0, 0, 0}));

    Recording fixed;
    fixed.steps.push_back({u"old", 3, 65, 0});
    fixed.recorder.Start(kDelayFixed, 55, 1);
    fixed.Key(true, 65, 0);
    fixed.Key(false, 65, 5000);
    // The previous last step gets the fixed gap at the first event too.
    EXPECT_EQ(Delays(fixed.steps), (std::vector<int32_t>{55, 55, 0}));
}

TEST(MacroRecorder, AutoRepeatGivesOnePressAndMediaKeysNothing)
{
    Recording r;
    r.recorder.Start(kDelayRecorded, 10, 0);
    for (int i = 0; i < 5; ++i)
        r.Key(true, 65, i * 30);
    for (int32_t media : {166, 175, 183}) {
        r.Key(true, media, 200);
        r.Key(false, media, 210);
    }
    r.Key(false, 65, 300);
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[0].type, kStepPressed);
    EXPECT_EQ(r.steps[1].type, kStepReleased);
    EXPECT_EQ(r.steps[1].delay, 0);
    EXPECT_EQ(r.steps[0].delay, 300);
    EXPECT_TRUE(MacroRecorder::IsMediaKey(166));
    EXPECT_FALSE(MacroRecorder::IsMediaKey(165));
    EXPECT_FALSE(MacroRecorder::IsMediaKey(184));
}

TEST(MacroRecorder, AKeyHeldAcrossRecordingsCountsAsARepeat)
{
    Recording r;
    r.recorder.Start(kDelayRecorded, 10, 0);
    r.Key(true, 160, 0);
    r.recorder.Stop();
    r.recorder.Start(kDelayRecorded, 10, 1);
    r.Key(true, 160, 10);
    r.Key(false, 160, 20);
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[1].type, kStepReleased);
}

TEST(MacroRecorder, StopsAtThirtyCountedSteps)
{
    Recording r;
    r.recorder.Start(kDelayRecorded, 10, 28);
    EXPECT_FALSE(r.Key(true, 65, 0));
    EXPECT_TRUE(r.Key(false, 65, 5));
    EXPECT_EQ(r.steps.size(), 2u);
    // Not recording: nothing is taken.
    EXPECT_FALSE(Recording().Key(true, 65, 0));
}

TEST(KeyCodes, LeftAndRightModifiersStayApart)
{
    struct Case {
        const char* name;
        uint32_t keycode;
        int32_t virtualKey;
    };
    const Case cases[] = {
        {"Shift_L", 50, 160},  {"Shift_R", 62, 161},   {"Control_L", 37, 162}, {"Control_R", 105, 163},
        {"Alt_L", 64, 164},    {"Alt_R", 108, 165},    {"Super_L", 133, 91},   {"Print", 107, 44},
        {"a", 38, 65},         {"A", 38, 65},          {"1", 10, 49},          {"F12", 96, 123},
        {"Return", 36, 13},    {"KP_Enter", 104, 13},  {"space", 65, 32},      {"XF86AudioRaiseVolume", 123, 175},
        {"XF86Back", 166, 166}, {"XF86Calculator", 148, 183},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XKeycodeFromName(c.name), c.keycode) << c.name;
        EXPECT_EQ(VirtualKeyFromXKeycode(c.keycode), c.virtualKey) << c.name;
    }
    EXPECT_EQ(XKeycodeFromName("NoSuchKey"), 0u);
    EXPECT_EQ(VirtualKeyFromXKeycode(0), 0);
    EXPECT_EQ(VirtualKeyFromXKeycode(255), 0);
    EXPECT_EQ(VirtualKeyFromXKeycode(100000), 0);
    EXPECT_EQ(KeyNameOfXKeycode(87), u"Num 1");
}

// A keymap of its own (a virtual keyboard's) puts keys on other keycodes;
// the keysym finds the standard keycode, and a keycode that already carries
// its keysym stays.
TEST(KeyCodes, AKeysymOnAForeignKeycodeFindsTheStandardKey)
{
    struct Case {
        uint32_t keycode;
        uint32_t keysym;
        uint32_t standard;
    };
    const Case cases[] = {
        {38, 0x61, 0},      // a on its own key
        {38, 0x41, 0},      // A: the same key with Shift
        {10, 0x21, 0},      // exclam, Shift+1: no key of the table has it
        {9, 0x61, 38},      // a where the standard keymap has Escape
        {9, 0x41, 38},      // A likewise
        {10, 0xffc2, 71},   // F5
        {11, 0xffe2, 62},   // Shift_R, not Shift_L
        {12, 0xff0d, 36},   // Return
        {13, 0x1008ff13, 123}, // XF86AudioRaiseVolume
        {200, 0xffbe, 67},  // F1 on a keycode the table does not know
        {9, 0, 0},          // no keysym
        {9, 0x20ac, 0},     // EuroSign: no key of the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandardXKeycodeForKeysym(c.keycode, c.keysym), c.standard) << c.keycode << " " << c.keysym;
}

} // namespace
