/*
 * Tests single controls created in a RecordingDialog, which records the notifications its controls
 * send and the messages posted to it. Key and focus events go straight to editor widgets through
 * sendEvent, so their effects can be checked right after each call. The tests cover input
 * filtering and limits in fields, grouping of radio buttons, the selection bookkeeping of lists
 * and combos, menus posting their command, slider clamping, tab pages and skin images. Tests that
 * change the Manager's skin folder restore it afterwards.
 */
#include "UiTestSupport.h"

#include "ui/CCheckButton.h"
#include "ui/CRadioButton.h"
#include "ui/DListBox.h"
#include "ui/MButton.h"
#include "ui/MComboBox.h"
#include "ui/MEdit.h"
#include "ui/MSlider.h"
#include "ui/MTabCtrl.h"
#include "ui/MTabLayout.h"
#include "ui/Manager.h"
#include "ui/MenuWnd.h"
#include "ui/QtText.h"

#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// sendEvent delivers the event synchronously; only a press is sent, carrying the text the key
// types.
void Key(QWidget* target, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

// Each character goes as an unknown key with text, so the editor treats it as typed input rather
// than as a command key.
void Type(QWidget* target, const QString& text)
{
    for (const QChar c : text)
        Key(target, Qt::Key_unknown, QString(c));
}

// Delivers a focus-out directly, whether or not the widget actually had focus.
void LoseFocus(QWidget* target)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(target, &out);
}

class Controls : public ::testing::Test {
protected:
    // Every test gets a fresh 600x400 dialog, and stops at once if the dialog cannot be created.
    void SetUp() override { ASSERT_TRUE(dlg.CreateAt(600, 400)); }
    RecordingDialog dlg;
};

TEST_F(Controls, NumberFieldTakesDigitsOnlyUpToItsLimit)
{
    // With digits only and a limit of 2, typing "a1-b2 3" keeps 1 and 2; the 3 is refused because
    // the limit is reached.
    MEdit* field = dlg.CreateControl<MEdit>(101, {10, 10, 70, 40});
    field->SetNumberOnly(true);
    field->SetLimitText(2);
    Type(field->GetEditor(), QStringLiteral("a1-b2 3"));
    EXPECT_EQ(field->GetText(), u"12");
    field->GetEditor()->clear();
    // A paste of "9x" is refused whole rather than filtered down to "9".
    field->GetEditor()->insert(QStringLiteral("9x"));
    EXPECT_EQ(field->GetText(), u"") << "a paste with other characters is refused";

    struct Case {
        Text set;
        Text shown;
    };
    // SetText is filtered the same way: "123" is cut to "12", "4a5" keeps "45", and "-3" loses its
    // minus sign.
    const Case cases[] = {{u"7", u"7"}, {u"123", u"12"}, {u"4a5", u"45"}, {u"", u""}, {u"-3", u"3"}};
    for (const Case& c : cases) {
        field->SetText(c.set);
        EXPECT_EQ(field->GetText(), c.shown) << TextToUtf8(c.set);
    }
}

TEST_F(Controls, PlainFieldKeepsAnyTextAndLimitCutsExistingText)
{
    // A plain field takes any characters. Lowering its limit to 4 then cuts the existing "Ctrl+Ax"
    // to "Ctrl".
    MEdit* field = dlg.CreateControl<MEdit>(91, {10, 10, 170, 40}, u"Ctrl+A");
    Type(field->GetEditor(), QStringLiteral("x"));
    EXPECT_EQ(field->GetText(), u"Ctrl+Ax");
    field->SetLimitText(4);
    EXPECT_EQ(field->GetText(), u"Ctrl");
}

TEST_F(Controls, FieldReportsEditEndWhenItLosesFocusAndReturnEndsEditing)
{
    MEdit* field = dlg.CreateControl<MEdit>(101, {10, 10, 70, 40}, u"1");
    // A focus-out reports an edit end even before the dialog is shown.
    LoseFocus(field->GetEditor());
    EXPECT_EQ(dlg.CodesOf(101), std::vector<int>{kNotifyEditEnd});
    // The window must be shown and raised before the editor can really take focus, so PumpUntil
    // runs the event loop until it has focus.
    dlg.ShowWindow(kSwShow);
    dlg.BringToFront();
    field->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return field->GetEditor()->hasFocus(); }));
    // Return takes the focus away, which reports a second edit end and no more.
    Key(field->GetEditor(), Qt::Key_Return);
    EXPECT_FALSE(field->GetEditor()->hasFocus());
    EXPECT_EQ(dlg.CodesOf(101), (std::vector<int>{kNotifyEditEnd, kNotifyEditEnd}));
}

TEST_F(Controls, RadioButtonsExcludeEachOtherWithinTheirGroupOnly)
{
    CRadioButton* delay[3];
    for (int i = 0; i < 3; ++i) {
        // Ids 103 to 105, so delay[2] reports under 105.
        delay[i] = dlg.CreateControl<CRadioButton>(103 + i, {300, 345 + 35 * i, 460, 375 + 35 * i});
        delay[i]->SetGroupName(u"DELAY_TIME");
    }
    auto* event = dlg.CreateControl<CRadioButton>(88, {10, 10, 100, 30});
    event->SetGroupName(u"MACRO_EVENT");
    auto* loner = dlg.CreateControl<CRadioButton>(99, {10, 40, 100, 60});
    event->SetCheck(1);
    loner->SetCheck(1);
    delay[0]->SetCheck(1);

    // A click reports under its own id and unchecks the checked member of its group. SetCheck
    // keeps the same exclusion, as the next lines check.
    delay[2]->PerformClick();
    EXPECT_EQ(dlg.CodesOf(105), std::vector<int>{kNotifyClick});
    EXPECT_EQ(delay[0]->GetCheck(), 0);
    EXPECT_NE(delay[2]->GetCheck(), 0);
    delay[1]->SetCheck(1);
    EXPECT_EQ(delay[2]->GetCheck(), 0);
    EXPECT_NE(delay[1]->GetCheck(), 0);
    EXPECT_NE(event->GetCheck(), 0) << "another group is untouched";
    EXPECT_NE(loner->GetCheck(), 0) << "a button without group stands alone";
    delay[1]->PerformClick();
    EXPECT_NE(delay[1]->GetCheck(), 0) << "clicking a checked radio keeps it checked";
}

TEST_F(Controls, CheckBoxTogglesOnEveryClick)
{
    auto* box = dlg.CreateControl<CCheckButton>(125, {80, 200, 300, 238}, u"autostart");
    box->PerformClick();
    EXPECT_NE(box->GetCheck(), 0);
    box->PerformClick();
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(dlg.CodesOf(125), (std::vector<int>{kNotifyClick, kNotifyClick}));
}

TEST_F(Controls, ComboBoxKeepsItemDataAndReportsAChoice)
{
    auto* language = dlg.CreateControl<MComboBox>(124, {80, 150, 300, 188});
    EXPECT_EQ(language->GetCurData(), 0) << "no selection";
    // AddString returns the new entry's index and stores the data value with it.
    EXPECT_EQ(language->AddString(u"Chinese(简体中文)", 2052), 0);
    EXPECT_EQ(language->AddString(u"English", 1033), 1);
    EXPECT_TRUE(language->SelectData(1033));
    EXPECT_EQ(language->GetCurSel(), 1);
    EXPECT_EQ(language->GetCurData(), 1033);
    EXPECT_FALSE(language->SelectData(1031));
    EXPECT_EQ(language->GetCurSel(), 1) << "an unknown data value leaves the selection";

    // A click opens the popup list, a window found by its title "ComboWnd".
    language->PerformClick();
    EXPECT_TRUE(language->IsListOpen());
    EXPECT_NE(MWindow::FindByTitle(u"ComboWnd"), nullptr);
    // The first choice closes the list and reports a selection change, then a click. Choosing the
    // entry that is already selected reports only a click.
    language->PerformChoose(0);
    EXPECT_FALSE(language->IsListOpen());
    language->PerformChoose(0);
    EXPECT_EQ(dlg.notifications, (std::vector<Notification>{{124, kNotifySelChange, 0, 0},
                                                             {124, kNotifyClick, 0, 0},
                                                             {124, kNotifyClick, 0, 0}}));
    EXPECT_EQ(language->GetCurData(), 2052);
    // An index out of range clears the selection, and the current data then reads 0.
    language->SetCurSel(5);
    EXPECT_EQ(language->GetCurSel(), -1);
    EXPECT_EQ(language->GetCurData(), 0);
}

TEST_F(Controls, ListBoxKeepsTheSelectionOnItsEntryWhenEntriesComeAndGo)
{
    auto* list = dlg.CreateControl<DListBox>(85, {60, 90, 260, 399});
    list->AddString(u"Macro 1", 11);
    list->AddString(u"Macro 2", 12);
    list->SetCurSel(1);
    // Inserting at index 0 moves the selected "Macro 2" from 1 to 2, so the selection stays on the
    // entry with data 12.
    EXPECT_EQ(list->AddString(u"first", 10, 0), 0);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->GetCurData(), 12);
    // Deleting an entry above the selection moves it from 2 to 1. Deleting the selected entry
    // clears the selection, and an index out of range returns false and gives empty text.
    EXPECT_TRUE(list->DeleteItem(0));
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_TRUE(list->DeleteItem(1));
    EXPECT_EQ(list->GetCurSel(), -1) << "the selected entry is gone";
    EXPECT_FALSE(list->DeleteItem(5));
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemData(0), 11);
    EXPECT_EQ(list->GetItemText(3), u"");
}

TEST_F(Controls, ListBoxClickSelectsAndReports)
{
    auto* list = dlg.CreateControl<DListBox>(68, {60, 60, 260, 399});
    list->AddString(u"Wave", 1);
    list->AddString(u"Breath", 2);
    // The first click reports a selection change and a click; the second click on the same entry
    // reports only a click. The right click at y 5 selects entry 0 and reports a selection change
    // before the right click.
    list->PerformClickItem(1);
    list->PerformClickItem(1);
    list->PerformRightClick(20, 5);
    EXPECT_EQ(dlg.CodesOf(68), (std::vector<int>{kNotifySelChange, kNotifyClick, kNotifyClick,
                                                 kNotifySelChange, kNotifyRightClick}));
    EXPECT_EQ(list->GetCurSel(), 0) << "a right click selects the entry under the mouse";
}

TEST_F(Controls, ListBoxInPlaceEditEndsWithNotification29)
{
    struct Case {
        const char* how;
        std::function<void(QLineEdit*)> end;
        Text result;
    };
    // Return and a focus loss keep the edited text, while Escape restores "Profile 2". Each case
    // uses its own dialog, so it starts with no recorded notifications.
    const Case cases[] = {
        {"Return", [](QLineEdit* e) { Key(e, Qt::Key_Return); }, u"Renamed"},
        {"focus lost", [](QLineEdit* e) { LoseFocus(e); }, u"Renamed"},
        {"Escape", [](QLineEdit* e) { Key(e, Qt::Key_Escape); }, u"Profile 2"},
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        ASSERT_TRUE(d.CreateAt());
        auto* list = d.CreateControl<DListBox>(63, {60, 90, 260, 399});
        list->AddString(u"Profile 1", 1);
        // ShowEdit fails while nothing is selected.
        EXPECT_FALSE(list->ShowEdit()) << "nothing selected";
        list->AddString(u"Profile 2", 2);
        list->SetCurSel(1);
        ASSERT_TRUE(list->ShowEdit());
        EXPECT_TRUE(list->IsEditing());
        EXPECT_EQ(list->GetEditor()->text(), QStringLiteral("Profile 2"));
        list->GetEditor()->setText(QStringLiteral("Renamed"));
        c.end(list->GetEditor());
        EXPECT_FALSE(list->IsEditing()) << c.how;
        EXPECT_EQ(list->GetItemText(1), c.result) << c.how;
        EXPECT_EQ(d.notifications, (std::vector<Notification>{{63, kNotifyEditEnd, 1, 0}})) << c.how;
    }
}

TEST_F(Controls, MenuPostsTheChosenCommandWithItsMessageId)
{
    // The menu is built with the message id it posts to its owner.
    MenuWnd menu(&dlg, 0x0721);
    menu.AddItem(u"restore default", 606);
    menu.AddItem(u"assign macro", 608);
    menu.Popup(10, 10);
    EXPECT_EQ(MWindow::FindByTitle(u"Menu Window"), &menu);
    // Choosing index 1 posts its command 608 as wParam; index 7 has no item. The extra pumping
    // gives any further message time to arrive, so the count of one means the second choice posted
    // nothing.
    menu.PerformChoose(1);
    menu.PerformChoose(7);
    ASSERT_TRUE(PumpUntil([&] { return !dlg.messages.empty(); }));
    PumpUntil([] { return false; }, 20);
    ASSERT_EQ(dlg.messages.size(), 1u);
    EXPECT_EQ(dlg.messages[0].msg, 0x0721u);
    EXPECT_EQ(dlg.messages[0].wParam, 608u);
    EXPECT_EQ(dlg.messages[0].lParam, 0);
    EXPECT_FALSE(menu.IsWindowVisible());
}

TEST_F(Controls, MenuClosedWithoutAChoicePostsNothing)
{
    MenuWnd menu(&dlg, 0x0723);
    menu.AddItem(u"copy", 610);
    menu.Popup(10, 10);
    // Closing the menu through a posted close message hides it and posts nothing to the owner.
    menu.PostMessage(kWmClose, 0, 0);
    PumpUntil([&] { return !menu.IsWindowVisible(); });
    PumpUntil([] { return false; }, 20);
    EXPECT_FALSE(menu.IsWindowVisible());
    EXPECT_TRUE(dlg.messages.empty());
}

TEST_F(Controls, SliderStaysInsideItsRangeAndReportsThePosition)
{
    auto* slider = dlg.CreateControl<MSlider>(72, {622, 200, 858, 250});
    // Bounds given in reverse are stored as 0 to 4, and SetPos(9) stops at 4. Shrinking the range
    // to 0..2 pulls 4 down to 2, and sliding to -1 stops at 0. Only the slide reports, with a
    // single click.
    slider->SetRange(4, 0);
    EXPECT_EQ(slider->GetRangeMin(), 0);
    EXPECT_EQ(slider->GetRangeMax(), 4);
    slider->SetPos(3);
    EXPECT_EQ(slider->GetPos(), 3);
    slider->SetPos(9);
    EXPECT_EQ(slider->GetPos(), 4);
    slider->SetRange(0, 2);
    EXPECT_EQ(slider->GetPos(), 2) << "a smaller range pulls the position in";
    slider->PerformSlide(-1);
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_EQ(dlg.notifications, (std::vector<Notification>{{72, kNotifyClick, 0, 0}}));
}

TEST_F(Controls, TabClickShowsItsPageAndReportsTheIndex)
{
    // Three pages created as MTabLayout areas; the tab ids 0, 1 and 5 differ from the indices 0 to
    // 2.
    auto* tabs = dlg.CreateControl<MTabCtrl>(46, {1, 60, 61, 390});
    MControl* pages[3];
    const int ids[3] = {0, 1, 5};
    for (int i = 0; i < 3; ++i) {
        pages[i] = dlg.CreateArea(u"MTabLayout", 47 + i, {60, 60, 599, 399}, {});
        tabs->InsertItem(ids[i], u"tab", u"icon\\tab_home.png", pages[i]);
    }
    tabs->SetSelectItem(0);
    EXPECT_TRUE(pages[0]->IsVisible());
    EXPECT_FALSE(pages[2]->IsVisible());
    // Tab 2 gets its own area and tab 1 is hidden.
    tabs->SetItemRect(2, {0, 274, 60, 344});
    tabs->SetItemVisible(1, false);

    // The click on hidden tab 1 is ignored. The click on tab 2 reports index 2, shows its page and
    // hides page 0. GetItemID maps index 2 to id 5 and an unknown index to -1.
    tabs->PerformClickItem(1);
    tabs->PerformClickItem(2);
    EXPECT_EQ(dlg.notifications, (std::vector<Notification>{{46, kNotifyClick, 2, 0}}));
    EXPECT_EQ(tabs->GetItemID(2), 5);
    EXPECT_EQ(tabs->GetItemID(3), -1);
    EXPECT_EQ(tabs->GetSelectItem(), 2);
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_TRUE(pages[2]->IsVisible());
    MTabItemInfo info;
    ASSERT_TRUE(tabs->GetItemInfo(2, info));
    EXPECT_EQ(info.rect, (MRect{0, 274, 60, 344})) << "a placed tab keeps its area";
    // Tab 0 was never placed and reports the area {0, 0, 60, 60}.
    ASSERT_TRUE(tabs->GetItemInfo(0, info));
    EXPECT_EQ(info.rect, (MRect{0, 0, 60, 60}));
}

// A button skin whose four states are plain colours side by side.
TEST_F(Controls, SkinImageShowsTheStateOfTheControl)
{
    QTemporaryDir skins;
    ASSERT_TRUE(skins.isValid());
    const QColor states[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // A 40x10 strip of four 10-pixel frames; state i fills x from 10i to 10i+9.
    QImage image(4 * 10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 4; ++i)
        painter.fillRect(i * 10, 0, 10, 10, states[i]);
    painter.end();
    ASSERT_TRUE(image.save(skins.filePath(QStringLiteral("btn_apply.png"))));
    // The Manager is shared by all tests, so its skin folder is saved here and set back at the
    // end.
    const Text oldFolder = Manager::Instance().GetSkinFolder();
    Manager::Instance().SetSkinFolder(ToText(skins.path() + QLatin1Char('/')));

    auto* button = dlg.CreateControl<MButton>(33, {10, 10, 110, 40});
    // With four frames, the enabled button shows frame 0 (red) and the disabled button shows frame
    // 3 (yellow). Pixel (3,3) lies inside the first frame's area.
    button->SetImage(u"btn_apply.png", 4);
    EXPECT_EQ(button->GetWidget()->grab().toImage().pixelColor(3, 3), states[0]);
    button->SetEnabled(false);
    EXPECT_EQ(button->GetWidget()->grab().toImage().pixelColor(3, 3), states[3]);
    Manager::Instance().SetSkinFolder(oldFolder);
}

// Controls share one decode of a skin file; a file rewritten on disk (a
// theme being regenerated) is decoded anew for the controls that load it
// then, and a missing file keeps the flat fallback.
TEST_F(Controls, SkinFileSharedByControlsIsReadAgainOnceItChanges)
{
    QTemporaryDir skins;
    ASSERT_TRUE(skins.isValid());
    const QString file = skins.filePath(QStringLiteral("btn_shared.png"));
    // Writes a solid image of the given colour and width over the same file.
    const auto save = [&](QColor colour, int width) {
        QImage image(width, 10, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file));
    };
    save(Qt::red, 40);
    const Text oldFolder = Manager::Instance().GetSkinFolder();
    Manager::Instance().SetSkinFolder(ToText(skins.path() + QLatin1Char('/')));
    const auto colourOf = [](MControl* control) { return control->GetWidget()->grab().toImage().pixelColor(3, 3); };

    auto* first = dlg.CreateControl<MButton>(33, {10, 10, 110, 40});
    auto* second = dlg.CreateControl<MButton>(34, {10, 50, 110, 80});
    first->SetImage(u"btn_shared.png", 4);
    second->SetImage(u"btn_shared.png", 4);
    EXPECT_EQ(colourOf(first), QColor(Qt::red));
    EXPECT_EQ(colourOf(second), QColor(Qt::red));

    save(Qt::blue, 80); // a new size, so the file's stamp differs whatever the clock
    second->SetImage(u"btn_shared.png", 4);
    EXPECT_EQ(colourOf(second), QColor(Qt::blue));
    // The first button keeps the red image it decoded before the file changed.
    EXPECT_EQ(colourOf(first), QColor(Qt::red)) << "a control keeps the image it loaded";

    auto* missing = dlg.CreateControl<MButton>(35, {10, 90, 110, 120});
    missing->SetImage(u"btn_missing.png", 4);
    // A missing file still draws a valid colour, and that colour is not the blue of the other
    // skin.
    EXPECT_TRUE(missing->GetWidget()->grab().toImage().pixelColor(3, 3).isValid());
    EXPECT_NE(colourOf(missing), QColor(Qt::blue));
    Manager::Instance().SetSkinFolder(oldFolder);
}

// Backslashes become slashes and a doubled slash becomes one when a skin path is built. GetTheme
// gives the last folder of the skin folder, here "dark".
TEST(Skins, FileNamesWithBackslashesOrDoubledSlashesFindTheFile)
{
    const Text oldFolder = Manager::Instance().GetSkinFolder();
    Manager::Instance().SetSkinFolder(u"/opt/orva/skins/dark/");
    EXPECT_EQ(Manager::Instance().SkinPath(u"logo\\logo.png"), u"/opt/orva/skins/dark/logo/logo.png");
    EXPECT_EQ(Manager::Instance().SkinPath(u"icon//icon_circle.png"), u"/opt/orva/skins/dark/icon/icon_circle.png");
    EXPECT_EQ(Manager::Instance().GetTheme(), u"dark");
    Manager::Instance().SetSkinFolder(oldFolder);
}

} // namespace
