/*
 * Tests for the custom key dialog. DialogRun opens the dialog modally over a page harness and
 * drives it from a timer: each tick either answers an open message box, keeping its text, or
 * starts the next test step on the open dialog. Once the dialog returns, each test reads the key
 * action rows that the harness profiles hold for kProfile. Choose, Click and Type build the steps.
 * PrivateApplications points the desktop data folders at a temporary folder for the program mode,
 * and restores them when it goes.
 */
#include "keys/CustomKeyDlg.h"

#include "keys/KeyActionKinds.h"
#include "keys/KeyActions.h"
#include "pagekit/CUIMessageBox.h"
#include "ui/MComboBox.h"

#include "support/PageHarness.h"
#include "support/TempFolder.h"
#include "base/Numbers.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <initializer_list>

namespace {

// The shortcut test expects this key code to show as "A" in the dialog's key label.
constexpr int32_t kKey = 0x04;
constexpr int32_t kProfile = 1;

// Runs the dialog modally over the harness window while steps act on it from
// the event loop, one step per turn once it is open, as a user would.
class DialogRun {
public:
    // The harness window is shown before any run, so the modal dialog opens over a visible window.
    explicit DialogRun(int32_t language = 1033) : harness(PageHarness::Kind::Legacy, language)
    {
        harness.Window().ShowWindow(kSwShow);
    }

    // The steps must end by closing the dialog, through OK or Close. After the last step the timer
    // only answers message boxes, so CustomKeyDlg::Run would not return. The value returned is the
    // dialog's own result, compared with kModalOk.
    int Run(int32_t mode, std::vector<std::function<void(CustomKeyDlg&)>> steps)
    {
        QTimer timer;
        timer.setInterval(5);
        size_t next = 0;
        // Set while a step runs. A step that clicks OK may sit inside a message box's loop, and
        // without this flag the next step would run against the dialog under the box.
        bool busy = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // A message box over the dialog is answered first.
            if (auto* box = dynamic_cast<MDialog*>(MWindow::FindByTitle(CUIMessageBox::kWindowTitle));
                box && box->IsWindowVisible()) {
                // The text is taken before the box is answered, so a test can compare it with a
                // loaded string.
                boxes.push_back(box->FindControl(CUIMessageBox::kMessageId)->GetText());
                CUIMessageBox::AnswerOpenBox(1);
                return;
            }
            CustomKeyDlg* dialog = CustomKeyDlg::FindOpen();
            if (!dialog || next >= steps.size() || busy)
                return;
            // From a turn of its own: a step that opens a message box runs
            // its loop there, while this timer goes on answering.
            busy = true;
            // The step is copied into the lambda because steps[next++] has already moved on. The
            // dialog pointer is copied too, since it is looked up afresh on each tick.
            QTimer::singleShot(0, [&, dialog, step = steps[next++]] {
                step(*dialog);
                busy = false;
            });
        });
        timer.start();
        return CustomKeyDlg::Run(harness.Window(), harness.Profiles(), harness.Texts(), harness.LanguageId().load(),
                                 kKey, kProfile, mode);
    }

    // Records get indices 0, 1, … in list order, and all share value 65 and delay 20. For example,
    // {2, 3} gives record 0 of type 2 and record 1 of type 3. The new macro's id is returned.
    int32_t AddMacro(const Text& name, std::initializer_list<int32_t> recordTypes)
    {
        const int32_t id = harness.Profiles().AddMacro(name);
        int32_t index = 0;
        for (const int32_t type : recordTypes) {
            MacroRecord record;
            record.macro_id = id;
            record.type = type;
            record.record_index = index++;
            record.value = 65;
            record.delay_time = 20;
            harness.Profiles().AddMacroRecord(record);
        }
        return id;
    }
    // The assignments stored for kProfile, as the dialog leaves them.
    std::vector<KeyAction> Rows() { return KeyActions(harness.Profiles()).List(kProfile, 0); }

    PageHarness harness;
    std::vector<Text> boxes;
};

// Picks an entry of the dialog's choice list by index, as a user would.
std::function<void(CustomKeyDlg&)> Choose(int index)
{
    return [index](CustomKeyDlg& d) { d.FindControl<MComboBox>(CustomKeyDlg::kChoiceList)->PerformChoose(index); };
}
std::function<void(CustomKeyDlg&)> Click(int id)
{
    return [id](CustomKeyDlg& d) { d.FindControl(id)->PerformClick(); };
}

TEST(CustomKeyDlg, ShortcutTenIsStoredWithItsText)
{
    DialogRun run;
    // Choosing index 9 stores macro_value 10, one above the index, with text 710 as the
    // description.
    const int result = run.Run(CustomKeyDlg::kShortcutMode,
                               {[&](CustomKeyDlg& d) {
                                    auto* list = d.FindControl<MComboBox>(CustomKeyDlg::kChoiceList);
                                    // The shortcut list holds 15 entries, and the first one starts
                                    // selected.
                                    EXPECT_EQ(list->GetItemCount(), 15);
                                    EXPECT_EQ(list->GetCurSel(), 0);
                                    EXPECT_EQ(d.FindControl(CustomKeyDlg::kTitle)->GetText(),
                                              run.harness.Texts().LoadText(209));
                                    EXPECT_EQ(d.FindControl(CustomKeyDlg::kKeyLabel)->GetText(), u"A");
                                    EXPECT_EQ(d.GetClientWidth(), CustomKeyDlg::kWidth);
                                    EXPECT_EQ(d.GetClientHeight(), CustomKeyDlg::kHeight);
                                },
                                Choose(9), Click(CustomKeyDlg::kOkButton)});
    EXPECT_EQ(result, kModalOk);
    const std::vector<KeyAction> rows = run.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key_code, kKey);
    EXPECT_EQ(rows[0].macro_type, kKeyShortcut);
    EXPECT_EQ(rows[0].macro_value, 10);
    EXPECT_EQ(rows[0].macro_value2, 0);
    EXPECT_EQ(rows[0].macro_desc, run.harness.Texts().LoadText(710));
}

// A macro whose only records are of type 1 would play nothing: refused, and
// the dialog stays open for another choice.
TEST(CustomKeyDlg, MacroWithoutCountedRecordsIsRefused)
{
    DialogRun run;
    // Listed first, at index 0. Both of its records are of type 1, which is what gets it refused.
    run.AddMacro(u"Pauses", {1, 1});
    const int32_t good = run.AddMacro(u"Typing", {2, 3});
    const int result = run.Run(CustomKeyDlg::kMacroMode,
                               {Choose(0), Click(CustomKeyDlg::kOkButton), [&](CustomKeyDlg& d) {
                                    // Runs after the refused OK. One box has been answered, the
                                    // dialog is still shown, and no row has been written yet.
                                    EXPECT_EQ(run.boxes.size(), 1u);
                                    EXPECT_TRUE(d.IsWindowVisible());
                                    EXPECT_TRUE(run.Rows().empty());
                                },
                                Choose(1), Click(CustomKeyDlg::kOkButton)});
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0], run.harness.Texts().LoadText(293));
    EXPECT_EQ(result, kModalOk);
    ASSERT_EQ(run.Rows().size(), 1u);
    EXPECT_EQ(run.Rows()[0].macro_type, kKeyMacro);
    EXPECT_EQ(run.Rows()[0].macro_value, good);
    EXPECT_EQ(run.Rows()[0].macro_desc, u"Typing");
}

TEST(CustomKeyDlg, NoMacroAtAllIsRefused)
{
    DialogRun run;
    // OK with an empty macro list brings up one box. Close then ends the dialog without storing
    // anything.
    const int result = run.Run(CustomKeyDlg::kMacroMode,
                               {Click(CustomKeyDlg::kOkButton), Click(CustomKeyDlg::kCloseButton)});
    EXPECT_EQ(run.boxes.size(), 1u);
    EXPECT_NE(result, kModalOk);
    EXPECT_TRUE(run.Rows().empty());
}

// Default names of the other language are listed, and stored, translated.
TEST(CustomKeyDlg, TranslatedMacroNameIsTheLabel)
{
    DialogRun run(1033);
    // A default name of the other language. The list shows it as text 331 followed by the same
    // number.
    run.AddMacro(u"宏 2", {2, 3});
    Text listed;
    const int result = run.Run(CustomKeyDlg::kMacroMode, {[&](CustomKeyDlg& d) {
                                                              listed = d.FindControl<MComboBox>(CustomKeyDlg::kChoiceList)
                                                                           ->GetItemText(0);
                                                          },
                                                          Click(CustomKeyDlg::kOkButton)});
    EXPECT_EQ(result, kModalOk);
    EXPECT_EQ(listed, run.harness.Texts().LoadText(331) + u" 2");
    ASSERT_EQ(run.Rows().size(), 1u);
    EXPECT_EQ(run.Rows()[0].macro_desc, listed);
}

TEST(CustomKeyDlg, CancelKeepsTheOldAssignment)
{
    DialogRun run;
    // An existing function-key row for the same key and profile. Choosing another shortcut and
    // then closing must leave it as it was.
    KeyAction old;
    old.profile = kProfile;
    old.key_code = kKey;
    old.macro_type = kKeyFunction;
    old.macro_value = 0x05;
    old.macro_desc = u"B";
    ASSERT_GT(KeyActions(run.harness.Profiles()).Save(old), 0);
    const int result = run.Run(CustomKeyDlg::kShortcutMode, {Choose(3), Click(CustomKeyDlg::kCloseButton)});
    EXPECT_NE(result, kModalOk);
    ASSERT_EQ(run.Rows().size(), 1u);
    EXPECT_EQ(run.Rows()[0].macro_type, kKeyFunction);
    EXPECT_EQ(run.Rows()[0].macro_value, 0x05);
}

std::function<void(CustomKeyDlg&)> Type(int id, const Text& text)
{
    // Sets the control's text directly, without typing key by key.
    return [id, text](CustomKeyDlg& d) { d.FindControl(id)->SetText(text); };
}

// The desktop's applications for the program mode: one entry in a private
// data folder, restored afterwards.
class PrivateApplications {
public:
    // Each variable's old value is kept, or nullopt if it was unset, before both are pointed into
    // the temporary folder. XDG_DATA_DIRS points at an empty folder, so the one desktop entry
    // under the home data folder is what the program mode can find.
    PrivateApplications()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
            saved_.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
        const std::string root = folder_.Path().string();
        std::filesystem::create_directories(root + "/home/applications");
        std::filesystem::create_directories(root + "/system");
        entry_ = root + "/home/applications/org.example.Notes.desktop";
        std::ofstream(entry_) << "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes %F\nIcon=accessories-text-editor\n";
        setenv("XDG_DATA_HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/system").c_str(), 1);
    }
    // Restores each variable: set back to its saved value, or removed if it was unset before.
    ~PrivateApplications()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    const std::string& Entry() const { return entry_; }

private:
    TempFolder folder_;
    std::string entry_;
    // Variable name and its earlier value, with nullopt meaning it was not set.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Each PC-side mode refuses input that is no action (with a message, the
// dialog staying open) and stores the next one as a row the key refers to.
TEST(CustomKeyDlg, PcSideActionsAreCheckedAndStored)
{
    PrivateApplications applications;
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<std::function<void(CustomKeyDlg&)>> refused; // then OK
        std::vector<std::function<void(CustomKeyDlg&)>> accepted; // then OK
        int refusal;
        Text tip;
        Text description;
        std::string parameter;
    };
    const std::vector<Case> cases = {
        {"web address", CustomKeyDlg::kWebMode, {Type(CustomKeyDlg::kAddressEdit, u"two words")},
            {Type(CustomKeyDlg::kAddressEdit, u"example.org/a")}, 467, u"example.org/a",
            u"http://www.example.org/a", ""},
        {"text", CustomKeyDlg::kTextMode, {Type(CustomKeyDlg::kTextArea, u" \n ")},
            {Type(CustomKeyDlg::kTextArea, u"Dear all,\nthanks")}, 469, u"Dear all,\u2026", u"Dear all,\nthanks", ""},
        {"profile", CustomKeyDlg::kProfileMode, {}, {Choose(0)}, 0, u"Profile 2", u"Profile 2", "2"},
        {"application", CustomKeyDlg::kProgramMode, {}, {Choose(0)}, 0, u"Notes", u"Notes", applications.Entry()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run;
        std::vector<ProfileInfo> profiles;
        run.harness.Profiles().ListProfiles(profiles);
        // The profile mode needs a second profile. Index 0 there is expected to give Profile 2,
        // whose parameter is "2".
        while (profiles.size() < 2) {
            run.harness.Profiles().AddProfile({0, u"Profile " + IntToText(profiles.size() + 1), 0, u"", 0});
            run.harness.Profiles().ListProfiles(profiles);
        }
        std::vector<std::function<void(CustomKeyDlg&)>> steps = c.refused;
        // The OK after refused input runs only when a refusal is expected. The profile and
        // application cases have no refused input and go straight to their accepted step.
        if (c.refusal)
            steps.push_back(Click(CustomKeyDlg::kOkButton));
        steps.insert(steps.end(), c.accepted.begin(), c.accepted.end());
        steps.push_back(Click(CustomKeyDlg::kOkButton));
        const int result = run.Run(c.mode, steps);
        EXPECT_EQ(result, kModalOk);
        EXPECT_EQ(run.boxes, c.refusal ? std::vector<Text>{run.harness.Texts().LoadText(c.refusal)} : std::vector<Text>{});
        ASSERT_EQ(run.Rows().size(), 1u);
        const KeyAction row = run.Rows()[0];
        // The row's type is the mode, and its macro_value is the id of the other-data record read
        // back through OtherData.
        EXPECT_EQ(row.macro_type, c.mode);
        EXPECT_EQ(row.macro_desc, c.tip);
        const KeyOtherData data = KeyActions(run.harness.Profiles()).OtherData(row.macro_value);
        EXPECT_EQ(data.type, c.mode);
        EXPECT_EQ(data.description, c.description);
        EXPECT_EQ(TextToUtf8(data.parameter), c.parameter);
    }
}

// With every id of the byte in use the dialog says so and stores nothing.
TEST(CustomKeyDlg, NoFreeActionIdIsToldAndNothingStored)
{
    DialogRun run;
    // Keys 1 to 255 of profile 2 each take one stored action, so every nonzero id of the byte is
    // in use. Using profile 2 keeps the rows of kProfile empty for the check at the end.
    for (int key = 1; key <= 255; ++key) {
        KeyAction taken;
        taken.profile = 2;
        taken.key_code = key;
        taken.macro_type = kKeyPasteText;
        ASSERT_EQ(KeyActions(run.harness.Profiles()).SaveOther(taken, u"t" + IntToText(key), u"").outcome,
                  OtherKeySave::Stored);
    }
    // OK brings up box 470 and the dialog stays open, so Close is needed to end the run.
    const int result = run.Run(CustomKeyDlg::kTextMode, {Type(CustomKeyDlg::kTextArea, u"one more"),
                                                         Click(CustomKeyDlg::kOkButton),
                                                         Click(CustomKeyDlg::kCloseButton)});
    EXPECT_NE(result, kModalOk);
    EXPECT_EQ(run.boxes, std::vector<Text>{run.harness.Texts().LoadText(470)});
    EXPECT_TRUE(run.Rows().empty());
}

} // namespace
