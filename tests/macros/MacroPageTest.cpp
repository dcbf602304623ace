/*
 * Drives the macro page through MacroPageFixture and its PageHarness. Macros and steps are written
 * straight into the profile store, fillMacroList loads them into the list, and clicks,
 * notifications and edits are then sent as a user would make them. Each test checks two things
 * side by side: what the page shows (list texts, selection, enabled controls, step rows) and what
 * the store holds afterwards. The helpers build step sequences and read the shown rows back as
 * MacroStepEntry values, so shown and stored steps can be compared directly.
 */
#include "MacroPageSupport.h"

#include "macros/MacroModel.h"
#include "pagekit/TaskIds.h"
#include "store/ProfileDatabase.h"
#include "store/ProfileRecords.h"
#include "ui/CRadioButton.h"
#include "ui/MEdit.h"
#include "ui/MenuWnd.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace macro_ids;

// Compares every id in kEditorControls against the expected state. At the first mismatch it
// reports the control id through ADD_FAILURE and returns false, so callers wrap it in EXPECT_TRUE
// and still see which control differed.
bool EditorEnabled(MacroPageFixture& f, bool enabled)
{
    for (int id : kEditorControls) {
        if (f.Control(id).IsEnabled() != enabled) {
            ADD_FAILURE() << "control " << id << " enabled=" << f.Control(id).IsEnabled();
            return false;
        }
    }
    return true;
}

// Writes the macro through the store, bypassing the page, so the page only shows it after the next
// fillMacroList. The defaults (play once, delay type 1, gap 0) match what the page stores for a
// new macro, as NewMacrosTakeTheFirstFreeDefaultName checks.
int32_t AddMacro(PageHarness& h, const Text& name, const std::vector<MacroStepEntry>& steps, int32_t playTimes = 1,
                 int32_t delayType = 1, int32_t delayTime = 0)
{
    MacroInfo info;
    info.name = name;
    info.play_times = playTimes;
    info.delay_type = delayType;
    info.delay_time = delayTime;
    const int32_t id = h.Profiles().AddMacroFull(info);
    SaveMacroSteps(h.Profiles(), id, steps);
    return id;
}

// Each pair is a press and a release of code 65 with delay 10, so KeySteps(2) gives four steps
// alternating pressed and released.
std::vector<MacroStepEntry> KeySteps(int pairs)
{
    std::vector<MacroStepEntry> steps;
    for (int i = 0; i < pairs; ++i) {
        steps.push_back({u"A", kStepPressed, 65, 10});
        steps.push_back({u"A", kStepReleased, 65, 10});
    }
    return steps;
}

// Maps text, type, value and delay of each shown row one to one, so rows compare directly with
// KeySteps or stored steps.
std::vector<MacroStepEntry> Shown(MacroPageFixture& f)
{
    std::vector<MacroStepEntry> out;
    for (const RecordItem& item : f.Steps().GetRecordItems())
        out.push_back({item.text, item.type, item.value, item.delay});
    return out;
}

TEST(MacroPage, FillShowsTheFirstMacroAndEnablesTheEditorOnlyWithEntries)
{
    // Language 2052 makes the page show default names translated, while names in the store stay as
    // written.
    MacroPageFixture f(2052);
    // With an empty store the editor controls are off, but New and Import stay usable because they
    // need no selection; the fixed gap field stays off as well.
    f.harness.Links().fillMacroList();
    EXPECT_EQ(f.List().GetItemCount(), 0);
    EXPECT_TRUE(EditorEnabled(f, false));
    EXPECT_TRUE(f.Control(kNewMacro).IsEnabled());
    EXPECT_TRUE(f.Control(kImportMacro).IsEnabled());
    EXPECT_FALSE(f.Control(kFixedGap).IsEnabled());

    // Play count 7, delay type 3 and gap 250: the checks below show that type 3 checks the fixed
    // gap radio and enables its field with 250.
    const int32_t first = AddMacro(f.harness, u"Macro 3", KeySteps(1), 7, 3, 250);
    AddMacro(f.harness, u"Mine", KeySteps(2));
    f.harness.Links().fillMacroList();
    // Only the default-pattern name is translated ("Macro 3" shows as "宏 3"); "Mine" is shown as
    // stored.
    EXPECT_EQ(f.ListTexts(), (std::vector<Text>{u"宏 3", u"Mine"})) << "default names follow the language";
    EXPECT_EQ(f.List().GetCurSel(), 0);
    EXPECT_EQ(f.SelectedId(), first);
    EXPECT_TRUE(EditorEnabled(f, true));
    EXPECT_EQ(f.Control(kPlayTimes).GetText(), u"7");
    EXPECT_EQ(dynamic_cast<CRadioButton&>(f.Control(kFixedGapRadio)).GetCheck(), 1);
    EXPECT_TRUE(f.Control(kFixedGap).IsEnabled());
    EXPECT_EQ(f.Control(kFixedGap).GetText(), u"250");
    EXPECT_EQ(Shown(f), KeySteps(1));
    MacroInfo stored;
    ASSERT_TRUE(f.harness.Profiles().GetMacro(first, stored));
    EXPECT_EQ(stored.name, u"Macro 3") << "the stored name does not change";

    // Choosing an entry shows it; losing the selection empties the steps.
    f.List().PerformClickItem(1);
    EXPECT_EQ(Shown(f), KeySteps(2));
    // Delay type 1 checks the recorded gaps radio and disables the fixed gap field, which shows 10
    // although AddMacro stored a gap of 0.
    EXPECT_EQ(dynamic_cast<CRadioButton&>(f.Control(kRecordedGapsRadio)).GetCheck(), 1);
    EXPECT_FALSE(f.Control(kFixedGap).IsEnabled());
    EXPECT_EQ(f.Control(kFixedGap).GetText(), u"10");
    // After SetCurSel(-1) the selection notification is sent by hand, so the page runs its
    // selection handling with no entry selected.
    f.List().SetCurSel(-1);
    f.harness.Notify(kMacroList, kNotifySelChange);
    EXPECT_TRUE(EditorEnabled(f, false));
    EXPECT_EQ(f.Steps().GetItemCount(), 0);
}

TEST(MacroPage, ControlsLieWhereTheLayoutPutsThem)
{
    MacroPageFixture f;
    // Right-hand and bottom rectangles are anchored to the client size (60 from the right, 30 to
    // 80 from the bottom), so the expected values are computed from the window.
    const int w = f.harness.Window().GetClientWidth();
    const int h = f.harness.Window().GetClientHeight();
    struct Case {
        int id;
        MRect rect;
    };
    // The list shares its frame's rectangle, and Start and Stop recording share one rectangle;
    // Stop starts hidden, as the last check shows.
    const Case cases[] = {
        {kListFrame, {60, 90, 260, h - 1}},          {kMacroList, {60, 90, 260, h - 1}},
        {kListCaption, {60, 60, 240, 90}},           {kNewMacro, {300, 150, 410, 188}},
        {kDeleteMacro, {420, 150, 530, 188}},        {kCopyMacro, {540, 150, 650, 188}},
        {kRenameMacro, {300, 195, 410, 233}},        {kImportMacro, {420, 195, 530, 233}},
        {kExportMacro, {540, 195, 650, 233}},        {kPlayTimes, {460, 295, 520, 325}},
        {kPlayCaption, {300, 295, 460, 325}},        {kRecordedGapsRadio, {300, 345, 460, 375}},
        {kNoGapsRadio, {300, 380, 460, 410}},        {kFixedGapRadio, {300, 415, 460, 445}},
        {kFixedGap, {460, 415, 520, 445}},           {kFixedGapUnit, {520, 415, 560, 445}},
        {kStartRecording, {w - 180, h - 60, w - 60, h - 30}}, {kStopRecording, {w - 180, h - 60, w - 60, h - 30}},
        {kStepsFrame, {700, 150, w - 60, h - 80}},   {kStepsHeader, {700, 150, w - 60, 180}},
        {kStepsCaption, {700, 120, 860, 150}},       {kStepUp, {w - 132, 120, w - 112, 140}},
        {kStepDown, {w - 102, 120, w - 82, 140}},    {kDeleteStep, {w - 162, 120, w - 142, 140}},
        {kActionColumn, {880, 150, 980, 180}},       {kDelayColumn, {1000, 150, 1120, 180}},
        {kStepList, {700, 180, w - 60, h - 80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Control(c.id).GetRect(), c.rect) << "control " << c.id;
    // These event-editing controls exist but keep an empty rectangle, because the layout never
    // places them.
    for (int id : {kEventCaption, kEventKind, kEventPress, kEventRelease, kEventPressRelease, kEventKey,
                   kEventNumber, kEventButton, kEventInsert, kInsertPause, kSaveSteps})
        EXPECT_TRUE(f.Control(id).GetRect().IsEmpty()) << "control " << id << " is never placed";
    EXPECT_FALSE(f.Control(kStopRecording).IsVisible());
}

TEST(MacroPage, NewMacrosTakeTheFirstFreeDefaultName)
{
    MacroPageFixture f;
    f.harness.Links().fillMacroList();
    // Each click appends a new entry and selects it, so after two clicks row 1 is selected and the
    // editor is on.
    f.Click(kNewMacro);
    f.Click(kNewMacro);
    EXPECT_EQ(f.ListTexts(), (std::vector<Text>{u"Macro 1", u"Macro 2"}));
    EXPECT_EQ(f.List().GetCurSel(), 1);
    EXPECT_TRUE(EditorEnabled(f, true));
    f.List().PerformClickItem(0);
    // Renaming the first entry frees "Macro 1", so the third new macro takes that name even though
    // "Macro 2" exists, and it is still appended at the end.
    f.Rename(u"Jump");
    f.Click(kNewMacro);
    EXPECT_EQ(f.ListTexts(), (std::vector<Text>{u"Jump", u"Macro 2", u"Macro 1"}));
    MacroInfo info;
    // The new macro is stored with play count 1, delay type 1, no gap and no key links.
    ASSERT_TRUE(f.harness.Profiles().GetMacro(f.SelectedId(), info));
    EXPECT_EQ(info.name, u"Macro 1");
    EXPECT_EQ(info.play_times, 1);
    EXPECT_EQ(info.delay_type, 1);
    EXPECT_EQ(info.delay_time, 0);
    EXPECT_EQ(info.link_count, 0);
}

TEST(MacroPage, RenameRefusesForbiddenAndEmptyNamesAndRestoresTheStoredOne)
{
    MacroPageFixture f(2052);
    AddMacro(f.harness, u"Macro 1", {});
    f.harness.Links().fillMacroList();
    struct Case {
        const char16_t* typed;
        int messageText;
    };
    // The first two names are refused with text 621 and the empty name with text 330; the test
    // only compares the box text with the text loaded for that id.
    const Case cases[] = {{u"big WTF", 621}, {u"你去死", 621}, {u"", 330}};
    for (const Case& c : cases) {
        Text message;
        // Captures the text of the next message box, so the rename can finish without waiting for
        // an answer.
        f.AnswerNextBox(&message);
        f.Rename(c.typed);
        EXPECT_EQ(message, f.harness.Texts().LoadText(c.messageText)) << TextToUtf8(c.typed);
        // After a refusal the row shows the stored "Macro 1", not the "宏 1" that fillMacroList
        // showed.
        EXPECT_EQ(f.List().GetItemText(0), u"Macro 1") << "the stored name, untranslated";
        MacroInfo info;
        ASSERT_TRUE(f.harness.Profiles().GetMacro(f.SelectedId(), info));
        EXPECT_EQ(info.name, u"Macro 1");
    }
    // Leaving the translated default name as it is stores nothing.
    f.harness.Links().fillMacroList();
    ASSERT_EQ(f.List().GetItemText(0), u"宏 1");
    // The rename button's edit is cancelled first, then renaming to the translated text already
    // shown leaves the stored "Macro 1" untouched.
    f.harness.Notify(kRenameMacro, kNotifyClick);
    f.List().EndEdit(false);
    f.Rename(u"宏 1");
    MacroInfo unchanged;
    ASSERT_TRUE(f.harness.Profiles().GetMacro(f.SelectedId(), unchanged));
    EXPECT_EQ(unchanged.name, u"Macro 1");

    // Angle brackets and the ampersand are stored as typed.
    f.Rename(u"Jump <&>");
    MacroInfo info;
    ASSERT_TRUE(f.harness.Profiles().GetMacro(f.SelectedId(), info));
    EXPECT_EQ(info.name, u"Jump <&>");
}

TEST(MacroPage, PlayTimesAreClampedInTheFieldAndTheStore)
{
    MacroPageFixture f;
    const int32_t id = AddMacro(f.harness, u"m", {});
    f.harness.Links().fillMacroList();
    auto& field = dynamic_cast<MEdit&>(f.Control(kPlayTimes));
    struct Case {
        const char* typed;
        const char16_t* shown;
        int32_t stored;
    };
    // Zero, empty and non-numeric input become 1, and 150 is capped at 99. The capped value is
    // both shown and stored: typing 150 shows and stores 99.
    const Case cases[] = {{"0", u"1", 1}, {"", u"1", 1}, {"ab", u"1", 1}, {"150", u"99", 99}, {"42", u"42", 42}};
    for (const Case& c : cases) {
        // Typed as the user types, past the field's own rules.
        field.GetEditor()->setValidator(nullptr);
        field.GetEditor()->setMaxLength(32767);
        field.GetEditor()->setText(QString::fromUtf8(c.typed));
        // The edit-end notification triggers the save. The save also writes the radios and the gap
        // field as they stand, which is why delay type 1 and gap 10 appear.
        f.harness.Notify(kPlayTimes, kNotifyEditEnd);
        EXPECT_EQ(field.GetText(), c.shown) << c.typed;
        MacroInfo info;
        ASSERT_TRUE(f.harness.Profiles().GetMacro(id, info));
        EXPECT_EQ(info.play_times, c.stored) << c.typed;
        EXPECT_EQ(info.delay_type, 1);
        EXPECT_EQ(info.delay_time, 10);
    }
    // The radios and the gap field are saved with the count, not alone.
    f.Click(kFixedGapRadio);
    dynamic_cast<CRadioButton&>(f.Control(kFixedGapRadio)).SetCheck(1);
    EXPECT_TRUE(f.Control(kFixedGap).IsEnabled());
    f.Control(kFixedGap).SetText(u"250");
    MacroInfo before;
    f.harness.Profiles().GetMacro(id, before);
    EXPECT_EQ(before.delay_type, 1);
    f.harness.Notify(kPlayTimes, kNotifyEditEnd);
    MacroInfo after;
    f.harness.Profiles().GetMacro(id, after);
    EXPECT_EQ(after.delay_type, 3);
    EXPECT_EQ(after.delay_time, 250);
}

TEST(MacroPage, StepEditsAreSavedAtOnce)
{
    MacroPageFixture f;
    // The distinct delays 1, 2 and 3 make each reordering visible in the stored steps.
    const std::vector<MacroStepEntry> steps = {{u"A", 2, 65, 1}, {u"B", 2, 66, 2}, {u"A", 3, 65, 3}};
    const int32_t id = AddMacro(f.harness, u"m", steps);
    f.harness.Links().fillMacroList();

    f.Steps().PerformClickItem(0);
    f.Click(kStepUp);
    EXPECT_EQ(StepsFromRecords(f.Stored(id)), steps) << "the first step cannot go up";
    f.Steps().PerformClickItem(2);
    f.Click(kStepDown);
    EXPECT_EQ(StepsFromRecords(f.Stored(id)), steps) << "the last step cannot go down";
    // Row 2 swaps with row 1, the selection follows to row 1, and the store is rewritten at once;
    // moving it down again restores the original order.
    f.Click(kStepUp);
    EXPECT_EQ(f.Steps().GetCurSel(), 1);
    const std::vector<MacroStepEntry> moved = {{u"A", 2, 65, 1}, {u"A", 3, 65, 3}, {u"B", 2, 66, 2}};
    EXPECT_EQ(StepsFromRecords(f.Stored(id)), moved);
    f.Click(kStepDown);
    EXPECT_EQ(StepsFromRecords(f.Stored(id)), steps);

    // A pause typed into the list.
    f.Steps().PerformClickItem(1);
    // ShowEdit opens the pause editor on the selected row. EndEdit(true) commits 777 into row 1's
    // delay, and the store has it with no further action.
    ASSERT_TRUE(f.Steps().ShowEdit());
    f.Steps().GetEditor()->setText(QStringLiteral("777"));
    f.Steps().EndEdit(true);
    EXPECT_EQ(f.Stored(id)[1].delay_time, 777);

    f.Steps().SetCurSel(-1);
    f.Click(kDeleteStep);
    EXPECT_EQ(f.Stored(id).size(), 3u) << "nothing selected, nothing deleted";
    f.Steps().PerformClickItem(0);
    // After deleting row 0 the selection stays on row 0, which is now the next step, so three
    // deletes empty the list. The macro itself stays in the store with no steps.
    f.Click(kDeleteStep);
    EXPECT_EQ(f.Steps().GetCurSel(), 0);
    f.Click(kDeleteStep);
    f.Click(kDeleteStep);
    EXPECT_TRUE(f.Stored(id).empty()) << "deleting the only step leaves an empty macro";
    EXPECT_EQ(f.Steps().GetCurSel(), -1);
    MacroInfo info;
    EXPECT_TRUE(f.harness.Profiles().GetMacro(id, info));
}

TEST(MacroPage, CopiesComeFromTheButtonAndTheListMenu)
{
    MacroPageFixture f;
    const int32_t id = AddMacro(f.harness, u"Jump", KeySteps(2), 5, 2, 10);
    f.harness.Links().fillMacroList();
    // The button copies the selected macro as "Jump - 1"; the menu copy below becomes "Jump - 2".
    f.Click(kCopyMacro);

    // The menu opens on a right click and offers the copy.
    f.List().PerformRightClick(20, 10);
    // The popup is found by its window title and must offer exactly one item, the copy command.
    auto* menu = dynamic_cast<MenuWnd*>(MWindow::FindByTitle(u"Menu Window"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 1);
    EXPECT_EQ(menu->GetItemCommand(0), kCopyCommand);
    menu->PerformChoose(0);
    // Events are pumped until the third entry appears, and the selection stays on the original.
    ASSERT_TRUE(PumpUntil([&] { return f.List().GetItemCount() == 3; }));
    EXPECT_EQ(f.ListTexts(), (std::vector<Text>{u"Jump", u"Jump - 1", u"Jump - 2"}));
    EXPECT_EQ(f.List().GetCurSel(), 0) << "the selection does not move";
    EXPECT_EQ(f.harness.Window().SendMessage(messages::kMacroMenu, 611, 0), 0);
    EXPECT_EQ(f.List().GetItemCount(), 3);

    // Each copy keeps play count, delay type, gap and steps, but its step records get new record
    // ids, so no rows are shared with the original.
    for (int i = 1; i < 3; ++i) {
        const int32_t copy = static_cast<int32_t>(f.List().GetItemData(i));
        MacroInfo info;
        ASSERT_TRUE(f.harness.Profiles().GetMacro(copy, info));
        EXPECT_EQ(info.play_times, 5);
        EXPECT_EQ(info.delay_type, 2);
        EXPECT_EQ(info.delay_time, 10);
        EXPECT_EQ(StepsFromRecords(f.Stored(copy)), KeySteps(2));
        EXPECT_NE(f.Stored(copy)[0].record_id, f.Stored(id)[0].record_id);
    }

    // Without a selection the menu does not open.
    f.List().SetCurSel(-1);
    menu->Close();
    // With no selection, a right-click notification leaves the closed menu hidden.
    f.harness.Notify(kMacroList, kNotifyRightClick, 5, 5);
    EXPECT_FALSE(menu->IsWindowVisible());
}

TEST(MacroPage, DeletingAMacroRemovesItsKeysAndUploadsTheKeyMap)
{
    MacroPageFixture f;
    const int32_t first = AddMacro(f.harness, u"first", KeySteps(1));
    const int32_t second = AddMacro(f.harness, u"second", KeySteps(3));
    // Key actions in profiles 1 and 2 refer to the second macro through its id in macro_value, so
    // deleting that macro has to clear them.
    for (int32_t profile : {1, 2}) {
        KeyAction action;
        action.profile = profile;
        action.key_code = 4 + profile;
        action.macro_type = 3;
        action.macro_value = second;
        action.macro_desc = u"second";
        ASSERT_GT(f.harness.Profiles().SaveKeyAction(action), 0);
    }
    f.harness.Links().fillMacroList();
    f.List().PerformClickItem(1);
    // Deleting the selected second entry selects the entry before it and shows that entry's steps.
    // It also removes both key actions and the deleted macro's steps, refreshes the profile keys
    // once, and queues one key map upload with the wait shown once.
    f.Click(kDeleteMacro);

    EXPECT_EQ(f.ListTexts(), std::vector<Text>{u"first"});
    EXPECT_EQ(f.SelectedId(), first) << "the entry before is selected";
    EXPECT_EQ(Shown(f), KeySteps(1)) << "and shown with its own steps";
    EXPECT_TRUE(EditorEnabled(f, true));
    EXPECT_EQ(f.profileKeysShown, 1);
    EXPECT_EQ(f.harness.Tasks().Queued(), std::vector<int32_t>{tasks::kUploadKeyMap});
    EXPECT_EQ(f.harness.Tasks().waitShown, 1);
    for (int32_t profile : {1, 2}) {
        std::vector<KeyAction> keys;
        EXPECT_EQ(f.harness.Profiles().ListKeyActions(profile, 0, keys), 0);
    }
    EXPECT_TRUE(f.Stored(second).empty());

    // Deleting the first entry leaves no selection and no editor.
    AddMacro(f.harness, u"third", {});
    f.harness.Links().fillMacroList();
    f.Click(kDeleteMacro);
    EXPECT_EQ(f.List().GetCurSel(), -1);
    EXPECT_EQ(f.List().GetItemCount(), 1);
    EXPECT_TRUE(EditorEnabled(f, false));
    EXPECT_EQ(f.Steps().GetItemCount(), 0);
}

TEST(MacroPage, ImportAndExportGoThroughTheFileChoice)
{
    MacroPageFixture f;
    const int32_t id = AddMacro(f.harness, u"Jump", KeySteps(2), 4, 3, 30);
    f.harness.Links().fillMacroList();
    // Spaces and non-ASCII characters in the folder test the path conversion between UTF-8 and
    // Text.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "macro page files 宏";
    std::filesystem::create_directories(folder);
    const Text path = Utf8ToText((folder / "demo.v1.xml").string());

    *f.nextFile = Text();
    f.Click(kExportMacro);
    EXPECT_FALSE(std::filesystem::exists(folder / "demo.v1.xml")) << "cancelled";
    *f.nextFile = path;
    f.Click(kExportMacro);
    ASSERT_TRUE(std::filesystem::exists(folder / "demo.v1.xml"));
    f.Click(kImportMacro);
    // Three dialogs were opened: two saves with the single-macro filter and one open with the
    // plural filter.
    ASSERT_EQ(f.asked->size(), 3u);
    EXPECT_EQ((*f.asked)[0].filter, u"Macro (*.xml)");
    EXPECT_TRUE((*f.asked)[0].save);
    EXPECT_EQ((*f.asked)[2].filter, u"Macros (*.xml)");
    EXPECT_FALSE((*f.asked)[2].save);

    // The import is appended with a name taken from the file name (demo.v1.xml gives demo) and
    // steps equal to the exported macro's.
    EXPECT_EQ(f.ListTexts(), (std::vector<Text>{u"Jump", u"demo"}));
    EXPECT_EQ(f.List().GetCurSel(), 0) << "the selection does not change";
    const int32_t imported = static_cast<int32_t>(f.List().GetItemData(1));
    EXPECT_EQ(StepsFromRecords(f.Stored(imported)), StepsFromRecords(f.Stored(id)));

    // A foreign file adds nothing.
    {
        // A file whose root element is profile adds no entry.
        std::ofstream out(folder / "other.xml", std::ios::binary);
        out << "<profile/>";
    }
    *f.nextFile = Utf8ToText((folder / "other.xml").string());
    f.Click(kImportMacro);
    EXPECT_EQ(f.List().GetItemCount(), 2);
    std::filesystem::remove_all(folder);
}

} // namespace
