/*
 * Sets up the key page on a real window in each of two languages and saves pictures of it:
 * assignments of several kinds, a picked function and an open tip, then the key menu over the
 * page, then the custom key dialog in six modes. SaveWith grabs the main window and, when another
 * window is given, dims that grab and paints the other window's own grab at its offset. It writes
 * a PNG only when the artifacts folder variable is set. Each dialog mode starts a polling timer
 * before CustomKeyDlg::Run, so the timer's callback can find the dialog Run opened, check that its
 * texts fit, save it and click close.
 */
#include "keys/CustomKeyDlg.h"
#include "keys/KeyActionKinds.h"
#include "keys/KeyActions.h"
#include "keys/KeyPage.h"
#include "keys/KeyPageIds.h"

#include "definitions/LayoutKeys.h"
#include "definitions/LayoutDefinition.h"
#include "platform/Folders.h"
#include "profiles/ProfilePage.h"
#include "pagekit/WindowMessages.h"
#include "ui/KeyFuncControl.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MComboBox.h"
#include "ui/MenuWnd.h"

#include "support/PageHarness.h"
#include "support/TextFit.h"

#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace key_page_ids;

// The main window with another open window drawn where it lies.
std::string SaveWith(PageHarness& harness, MWindow* over, const std::string& name)
{
    // With no artifacts folder nothing is grabbed and an empty path comes back, so the non-empty
    // expectations below hold only in runs that set the variable.
    const char* folder = std::getenv("ORVA_TEST_ARTIFACTS");
    if (!folder)
        return {};
    QPixmap picture = harness.Window().GetWidget()->grab();
    if (over) {
        // Subtracting the main window's corner from the other window's corner places it inside the
        // grab; e.g. a menu at (540, 320) over a window at (500, 300) is drawn at (40, 20).
        const MRect window = harness.Window().GetWindowRect();
        const MRect at = over->GetWindowRect();
        QPainter painter(&picture);
        // A translucent black wash over the whole main grab, drawn before the other window, leaves
        // only that window at full brightness.
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 90));
        painter.drawPixmap(at.left - window.left, at.top - window.top, over->GetWidget()->grab());
    }
    const std::string path = std::string(folder) + "/" + name + ".png";
    // The path is returned only if Qt reports the save succeeded; a failed write gives the same
    // empty result as a missing folder.
    return picture.save(QString::fromStdString(path)) ? path : std::string();
}

// The parameter is the language id, 1033 or 2052 as instantiated below; it chooses the page's
// texts and the picture names.
class KeyScreenshots : public testing::TestWithParam<int32_t> {};

// Several kinds of assignment marked, a tip, the key menu and the custom key
// dialog in both modes, as the user sees them.
TEST_P(KeyScreenshots, KeyPageMenuAndDialog)
{
    const int32_t language = GetParam();
    // The suffix, e.g. "-2052", keeps the pictures of the two languages apart in one folder.
    const std::string suffix = "-" + std::to_string(language);
    PageHarness harness(PageHarness::Kind::Legacy, language);
    harness.Load<ProfilePage>();
    KeyPage& page = harness.Load<KeyPage>();
    page.SetNotice([](int, int) {});
    auto* picture = harness.Window().FindControl<KeyboardCtrl>(kPicture);
    auto* picker = harness.Window().FindControl<KeyFuncControl>(kFunctionPicker);
    // The picture starts with no keys; the layout's size and every key's name, code and rectangle
    // are copied in so hovers and clicks by code find a key.
    const LayoutKeys keys = ReadLayoutKeys(LayoutPath(GetModuleFolder(), harness.GetSelection().LayoutName()));
    const KeyboardPicture& p = keys.picture;
    picture->SetRect(p.xpos, p.ypos, p.xpos + p.width, p.ypos + p.height);
    picture->SetWidthAndHeight(p.width, p.height);
    for (const LayoutKey& key : keys.keys)
        picture->AddKeyItem(key.name, key.desc, key.code, {key.rect.left, key.rect.top, key.rect.right, key.rect.bottom},
                            {});
    PageLinks::Call(harness.Links().loadProfileList);
    harness.Window().ShowWindow(kSwShow);

    // The macro name follows the language, so the label drawn on F1 is in the page's language.
    const int32_t macro = harness.Profiles().AddMacro(language == 2052 ? u"宏 1" : u"Macro 1");
    MacroRecord step;
    step.macro_id = macro;
    step.type = 2;
    step.value = 65;
    harness.Profiles().AddMacroRecord(step);
    const int32_t profile = harness.GetSelection().CurrentProfile();
    // Rows are saved straight to storage for the current profile, not through the page, so they
    // appear only after showProfileKeys reloads the marks.
    auto store = [&](int32_t key, int32_t kind, int32_t value, const Text& desc) {
        KeyActions(harness.Profiles()).Save({0, profile, 0, key, 0, u"", kind, value, 0, 0, desc});
    };
    store(0x39, kKeyFunction, 224, u"L_Ctrl");                                // Caps as Ctrl
    store(0x3A, kKeyMacro, macro, language == 2052 ? u"宏 1" : u"Macro 1");  // F1
    store(0x3B, kKeyShortcut, 10, harness.Texts().LoadText(710));            // F2
    store(0x45, kKeyFunction, 238, harness.Texts().LoadText(230));           // F12
    store(0xE3, kKeyDisabled, 1, harness.Texts().LoadText(202));             // Win
    PageLinks::Call(harness.Links().showProfileKeys);
    // This one assignment goes through the page itself: D is selected by a click and then gets a
    // function from the picker.
    picture->PerformKeyClick(0x07); // D
    ASSERT_TRUE(picker->PerformPick(238));
    // The tip must be shown on F2 at capture time, so the hover is checked before saving.
    picture->PerformHover(0x3B);
    ASSERT_EQ(picture->GetTipShownKey(), 0x3Bu);
    EXPECT_FALSE(SaveWith(harness, nullptr, "key-page" + suffix).empty());

    // Hovering no key hides the tip before the menu picture.
    picture->PerformHover(KeyboardCtrl::kNoKey);
    picture->PerformKeyRightClick(0x3A);
    // The menu is looked up by its window title; a missing or hidden menu stops the test before a
    // capture.
    auto* menu = dynamic_cast<MenuWnd*>(MWindow::FindByTitle(u"Menu Window"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsWindowVisible());
    EXPECT_FALSE(SaveWith(harness, menu, "key-menu" + suffix).empty());
    // Closing the menu keeps it out of the dialog pictures.
    menu->Close();

    const std::pair<int32_t, const char*> modes[] = {
        {CustomKeyDlg::kMacroMode, "key-dialog-macro"},     {CustomKeyDlg::kShortcutMode, "key-dialog-shortcut"},
        {CustomKeyDlg::kProgramMode, "key-dialog-program"}, {CustomKeyDlg::kWebMode, "key-dialog-web"},
        {CustomKeyDlg::kTextMode, "key-dialog-text"},       {CustomKeyDlg::kProfileMode, "key-dialog-profile"},
    };
    for (const auto& [mode, name] : modes) {
        // A new timer for each mode ticks every 10 ms and stops on the first tick that finds the
        // dialog, so the callback acts on it once.
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            CustomKeyDlg* dialog = CustomKeyDlg::FindOpen();
            if (!dialog)
                return;
            timer.stop();
            // A text that does not fit fails the test, naming the mode and language, but the
            // picture is still taken.
            for (const TextMisfit& misfit : FindTextMisfits(*dialog))
                ADD_FAILURE() << name << suffix << ": " << misfit;
            EXPECT_FALSE(SaveWith(harness, dialog, name + suffix).empty());
            // Clicking close ends this mode's dialog so the loop can open the next one.
            dialog->FindControl(CustomKeyDlg::kCloseButton)->PerformClick();
        });
        timer.start();
        // Every mode opens the dialog for F1, the key that holds the macro.
        CustomKeyDlg::Run(harness.Window(), harness.Profiles(), harness.Texts(), language, 0x3A, profile, mode);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyScreenshots, testing::Values(1033, 2052));

} // namespace
