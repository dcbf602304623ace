/*
 * Exercises MDialog and MWindow through RecordingDialog. It covers creating controls by class name
 * and id, the order of setup calls, clicks and presses, enabling, controls inside containers,
 * controls made on demand, timers, modal loops and finding windows by title. Mouse input is faked
 * by sending QMouseEvent objects straight to a control's widget. Later effects are awaited with
 * PumpUntil, or with a single-shot QTimer that fires inside a running modal loop.
 */
#include "UiTestSupport.h"

#include "ui/CArea.h"
#include "ui/MButton.h"
#include "ui/MTabCtrl.h"
#include "ui/MTabLayout.h"
#include "ui/MText.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A click is a press followed by a release at the same local point, both delivered synchronously;
// the release reports no button still held.
void SendClick(QWidget* widget, Qt::MouseButton button, QPoint at = {5, 5})
{
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

TEST(Dialog, CreatesEveryControlClassByNameAndFindsItById)
{
    const Text classes[] = {u"MText", u"MButton", u"CImageButton", u"MPicture", u"CArea",
                            u"MComboBox", u"MEdit", u"CCheckButton", u"CRadioButton", u"MSlider",
                            u"MTabCtrl", u"MTabLayout", u"CGifPicture", u"DListBox"};
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    int id = 100;
    for (const Text& name : classes) {
        // Each control gets its own 20-pixel row: id 100 gives {10, 10, 60, 30}, so its widget
        // geometry must be QRect(10, 10, 50, 20), with width right-left and height bottom-top.
        const MRect rect{10, id - 90, 60, id - 70};
        MControl* control = dlg.CreateControl(name, id, rect, u"caption");
        ASSERT_NE(control, nullptr) << TextToUtf8(name);
        EXPECT_EQ(control->GetClass(), name);
        EXPECT_EQ(dlg.FindControl(id), control);
        EXPECT_EQ(control->GetRect(), rect);
        EXPECT_EQ(control->GetWidget()->geometry(), QRect(10, id - 90, 50, 20));
        ++id;
    }
    // A lower-case class name must still make a button, while an unknown name gives null and
    // registers nothing under its id.
    EXPECT_NE(dlg.CreateControl(u"mbutton", 300, {}, {}), nullptr) << "class names ignore case";
    EXPECT_EQ(dlg.CreateControl(u"NoSuchControl", 301, {}, {}), nullptr);
    EXPECT_EQ(dlg.FindControl(301), nullptr);
}

TEST(Dialog, AnIdHasOneControl)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    MText* first = dlg.CreateControl<MText>(40, {}, u"first");
    ASSERT_NE(first, nullptr);
    // A second control asking for id 40 is refused, so only one control stays registered.
    EXPECT_EQ(dlg.CreateControl<MButton>(40, {}, u"second"), nullptr);
    EXPECT_EQ(dlg.FindControl(40), first) << "the first owner keeps the id";
    EXPECT_EQ(dlg.GetControls().size(), 1u);
    // Id 0 names no control: any number of them.
    EXPECT_NE(dlg.CreateControl<MText>(0), nullptr);
    EXPECT_NE(dlg.CreateControl<MText>(0), nullptr);
    // The refusal record names the id, the refused class and the class that already holds the id;
    // the id-0 controls are not refused.
    EXPECT_EQ(dlg.RefusedControls(), std::vector<std::string>{"control id 40: MButton, already MText"});
}

TEST(Dialog, CreateControlBeforeCreateGivesNull)
{
    RecordingDialog dlg;
    // Without an earlier Create, CreateControl gives null.
    EXPECT_EQ(dlg.CreateControl<MButton>(1), nullptr);
}

TEST(Dialog, RunsInitDialogThenInitUiThenUiSizeAndUiSizeOnEveryResize)
{
    RecordingDialog dlg;
    dlg.buildUi = [](RecordingDialog& d) { d.CreateControl<MText>(30, {0, 0, 50, 20}, u"title"); };
    ASSERT_TRUE(dlg.CreateAt(300, 200));
    // All three calls happen inside Create, in this order.
    ASSERT_EQ(dlg.calls, (std::vector<std::string>{"OnInitDialog", "InitUI", "UISize"}));
    EXPECT_NE(dlg.FindControl<MText>(30), nullptr) << "controls exist when OnInitDialog returns";
    dlg.calls.clear();
    dlg.ShowWindow(kSwShow);
    // A resize must call UISize again, perhaps more than once, and nothing else; the pump waits up
    // to 500 ms for the first call.
    dlg.MoveWindow(0, 0, 500, 250);
    PumpUntil([&] { return !dlg.calls.empty(); }, 500);
    EXPECT_FALSE(dlg.calls.empty());
    for (const std::string& call : dlg.calls)
        EXPECT_EQ(call, "UISize");
    EXPECT_EQ(dlg.GetClientWidth(), 500);
    dlg.DestroyDialog();
}

TEST(Dialog, ClickReachesOnMessageThroughTheMouseAndThroughPerformClick)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    MButton* button = dlg.CreateControl<MButton>(33, {10, 10, 110, 40}, u"OK");
    ASSERT_NE(button, nullptr);

    SendClick(button->GetWidget(), Qt::LeftButton);
    SendClick(button->GetWidget(), Qt::RightButton, {7, 9});
    button->PerformClick();
    // A left click and PerformClick both notify kNotifyClick with zero parameters; a right click
    // notifies kNotifyRightClick with its local point (7, 9) as wParam and lParam.
    EXPECT_EQ(dlg.notifications, (std::vector<Notification>{{33, kNotifyClick, 0, 0},
                                                             {33, kNotifyRightClick, 7, 9},
                                                             {33, kNotifyClick, 0, 0}}));
}

// The main window is covered by its background picture, header areas and
// pages; a press there must still reach the dialog so that it can be dragged.
TEST(Dialog, PressOnAPassiveControlReachesTheDialog)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt(600, 400));
    dlg.CreateControl(u"MPicture", 30, {0, 0, 600, 400}, {});
    MControl* page = dlg.CreateArea(u"MTabLayout", 47, {60, 60, 599, 399}, {});
    // Children of the page are still placed in dialog coordinates: the frame at (60, 90) and the
    // text at (300, 280).
    MControl* frame = dlg.CreateControl(u"CArea", 62, {60, 90, 260, 399}, {}, page);
    MControl* text = dlg.CreateControl(u"MText", 52, {300, 280, 500, 318}, u"status", page);
    MControl* button = dlg.CreateControl(u"MButton", 127, {300, 360, 500, 396}, u"reset", page);

    SendClick(frame->GetWidget(), Qt::LeftButton, {10, 20});
    SendClick(text->GetWidget(), Qt::LeftButton, {1, 2});
    SendClick(button->GetWidget(), Qt::LeftButton);
    // Presses reach the dialog in dialog coordinates: (10, 20) in the frame becomes (70, 110), and
    // (1, 2) in the text becomes (301, 282). The button takes its own press, so it yields only a
    // click notification.
    EXPECT_EQ(dlg.presses, (std::vector<std::pair<int, int>>{{70, 110}, {301, 282}}));
    EXPECT_EQ(dlg.notifications, (std::vector<Notification>{{127, kNotifyClick, 0, 0}}));
}

TEST(Dialog, PressOnTheDialogDragsTheWindowWhenDragIsOn)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt(102, 102));
    dlg.MoveWindow(200, 100, 102, 102);
    dlg.ShowWindow(kSwShow);
    dlg.EnableWndDrag(true);
    QWidget* surface = dlg.GetWidget();
    const auto mouse = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        // The local point is the global point minus the window position, as a real event would
        // carry it.
        QMouseEvent e(type, QPointF(global - surface->pos()), QPointF(global), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &e);
    };
    // A press at (210, 110) and a move to (260, 150) shift the window by (50, 40), from (200, 100)
    // to (250, 140); the move after the release must not drag it further.
    mouse(QEvent::MouseButtonPress, {210, 110}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {260, 150}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {260, 150}, Qt::NoButton);
    mouse(QEvent::MouseMove, {400, 400}, Qt::NoButton);
    EXPECT_EQ(dlg.GetWindowRect(), (MRect{250, 140, 352, 242}));
}

TEST(Dialog, DisabledControlOrWindowReportsNoClick)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    MButton* button = dlg.CreateControl<MButton>(33, {10, 10, 110, 40}, u"OK");
    // No click may get through from a disabled control or from a disabled window, and disabling
    // the window leaves the control's own flag as it was.
    button->SetEnabled(false);
    button->PerformClick();
    SendClick(button->GetWidget(), Qt::LeftButton);
    button->SetEnabled(true);
    dlg.EnableWindow(false);
    button->PerformClick();
    EXPECT_TRUE(dlg.notifications.empty());
    EXPECT_TRUE(button->IsEnabled()) << "the control keeps its own flag";
    EXPECT_FALSE(dlg.IsWindowEnabled());
    dlg.EnableWindow(true);
    button->PerformClick();
    // Once both are enabled again, exactly one click is reported.
    EXPECT_EQ(dlg.CodesOf(33), std::vector<int>{kNotifyClick});
}

TEST(Dialog, ControlsInAContainerUseDialogCoordinatesAndHideWithIt)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt(600, 400));
    MControl* page = dlg.CreateArea(u"MTabLayout", 47, {}, {});
    MText* text = dlg.CreateControl<MText>(52, {}, u"status", page);
    // Rects set after creation are in dialog coordinates, while the child widget's geometry is
    // relative to the page: 100-60=40, 280-60=220, size 350 by 38.
    page->SetRect({60, 60, 599, 399});
    text->SetRect({100, 280, 450, 318});
    EXPECT_EQ(text->GetWidget()->parentWidget(), page->GetWidget());
    EXPECT_EQ(text->GetWidget()->geometry(), QRect(40, 220, 350, 38));
    // Moving the page 10 pixels right moves the text's widget back to x=30, so it stays at 100 in
    // the dialog.
    page->SetRect({70, 60, 599, 399});
    EXPECT_EQ(text->GetWidget()->geometry(), QRect(30, 220, 350, 38)) << "the text keeps its place in the dialog";

    // Hiding the page hides the text on screen, while the text's own visible flag stays set.
    page->SetVisible(false);
    EXPECT_TRUE(text->IsVisible());
    EXPECT_FALSE(text->GetWidget()->isVisibleTo(dlg.GetWidget()));
}

// A page filled on its first show has its controls before it shows, once;
// a lookup of a control not made yet asks the maker, which may make it or
// say that nothing is left to make.
TEST(Dialog, ControlsMadeOnFirstNeedAreThereWhenLookedUpOrShown)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt(600, 400));
    auto* tabs = dlg.CreateControl<MTabCtrl>(46, {0, 0, 60, 400});
    MControl* first = dlg.CreateArea(u"MTabLayout", 47, {60, 0, 600, 400}, {});
    auto* late = dynamic_cast<MTabLayout*>(dlg.CreateArea(u"MTabLayout", 48, {60, 0, 600, 400}, {}));
    ASSERT_NE(late, nullptr);
    late->SetVisible(false);
    int fills = 0;
    bool visibleWhileFilled = true;
    // The filler runs on the first selection of the page, while the page is still hidden, and adds
    // its control to the page.
    late->SetFiller([&] {
        ++fills;
        visibleWhileFilled = late->IsVisible();
        dlg.CreateControl<MText>(60, {100, 100, 200, 130}, u"late", late);
    });
    tabs->InsertItem(0, u"first", u"", first);
    tabs->InsertItem(1, u"late", u"", late);
    tabs->SetSelectItem(0);

    std::vector<int> asked;
    bool pending = true;
    // FindControl asks the maker about an id it cannot find. Returning true means the maker may
    // have made that control, and false means nothing is left to make.
    dlg.SetControlMaker([&](int id) {
        asked.push_back(id);
        if (!pending)
            return false;
        pending = false;
        dlg.CreateControl<MText>(61, {}, u"made", first);
        return true;
    });
    ASSERT_NE(dlg.FindControl(61), nullptr);
    EXPECT_EQ(dlg.FindControl(61)->GetText(), u"made");
    EXPECT_EQ(dlg.FindControl(62), nullptr) << "nothing left to make";
    EXPECT_EQ(asked, (std::vector<int>{61, 62}));
    // MakeAllControls ends by asking the maker with id 0.
    dlg.MakeAllControls();
    EXPECT_EQ(asked.back(), 0);

    EXPECT_EQ(fills, 0);
    // Selecting the late page, leaving it and selecting it again fills it exactly once, and its
    // control is visible once the page shows.
    tabs->SetSelectItem(1);
    tabs->SetSelectItem(0);
    tabs->SetSelectItem(1);
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(visibleWhileFilled);
    ASSERT_NE(dlg.FindControl(60), nullptr);
    EXPECT_TRUE(dlg.FindControl(60)->GetWidget()->isVisibleTo(dlg.GetWidget()));
}

TEST(Dialog, TimerFiresUntilKilledFromItsOwnHandler)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    // Killing the timer inside its third call must stop it; the later 60 ms pump gives a 5 ms
    // timer room to fire again if it were still running.
    dlg.onTimer = [](RecordingDialog& d, int id) {
        if (d.timers.size() == 3)
            d.KillTimer(id);
    };
    dlg.SetTimer(200, 5);
    EXPECT_TRUE(PumpUntil([&] { return dlg.timers.size() >= 3; }));
    PumpUntil([] { return false; }, 60);
    EXPECT_EQ(dlg.timers, (std::vector<int>{200, 200, 200}));
}

TEST(Dialog, ModalLoopEndsWithTheResultOfItsEnd)
{
    struct Case {
        const char* name;
        std::function<void(RecordingDialog&)> end;
        int result;
    };
    // Each case ends the loop differently: DoOK and DoCancel give their constants, the posted
    // close message makes ShowModal return the wParam 2, and destroying the window gives 0.
    const Case cases[] = {
        {"DoOK", [](RecordingDialog& d) { d.DoOK(); }, kModalOk},
        {"DoCancel", [](RecordingDialog& d) { d.DoCancel(); }, kModalCancel},
        {"posted WM_CLOSE", [](RecordingDialog& d) { d.PostMessage(kWmClose, 2, 0); }, 2},
        {"DestroyWindow", [](RecordingDialog& d) { d.DestroyWindow(); }, 0},
    };
    for (const Case& c : cases) {
        RecordingDialog dlg;
        ASSERT_TRUE(dlg.CreateAt());
        // The timer fires 10 ms in, inside the running modal loop, and the window must be hidden
        // once the loop has ended.
        QTimer::singleShot(10, [&] { c.end(dlg); });
        EXPECT_EQ(dlg.ShowModal(), c.result) << c.name;
        EXPECT_FALSE(dlg.IsWindowVisible()) << c.name;
    }
}

TEST(Dialog, EndRequestedBeforeTheLoopEndsItAtOnce)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    // An end requested before ShowModal is kept, so the loop ends at once with that result.
    dlg.DoCancel();
    EXPECT_EQ(dlg.ShowModal(), kModalCancel);
}

TEST(Dialog, ChildDialogCentresOverItsParentAndBlocksItWhileModal)
{
    RecordingDialog parent;
    ASSERT_TRUE(parent.CreateAt(1200, 720));
    parent.MoveWindow(100, 50, 1200, 720);
    parent.ShowWindow(kSwShow);
    RecordingDialog child;
    ASSERT_TRUE(child.CreateAt(380, 200, &parent, u"MessageBox"));
    child.CenterWindow();
    // Centring: (1200-380)/2 = 410 and (720-200)/2 = 260, each added to the parent's origin (100,
    // 50).
    EXPECT_EQ(child.GetWindowRect(), (MRect{100 + 410, 50 + 260, 100 + 410 + 380, 50 + 260 + 200}));
    bool parentBlocked = false;
    QTimer::singleShot(10, [&] {
        // Sampled while the loop runs, because the child is modal only during ShowModal.
        parentBlocked = child.GetWidget()->isModal();
        child.DoOK();
    });
    EXPECT_EQ(child.ShowModal(), kModalOk);
    EXPECT_TRUE(parentBlocked);
    EXPECT_FALSE(child.GetWidget()->isModal());
}

TEST(Window, FindsOpenWindowsByTitleUntilDestroyed)
{
    RecordingDialog wait;
    ASSERT_TRUE(wait.CreateAt(102, 102, nullptr, u"WaitDlg"));
    // A created dialog is found by its title even though it was never shown, and no longer once it
    // is destroyed.
    EXPECT_EQ(MWindow::FindByTitle(u"WaitDlg"), &wait);
    EXPECT_EQ(MWindow::FindByTitle(u"MessageBox"), nullptr);
    wait.DestroyDialog();
    EXPECT_EQ(MWindow::FindByTitle(u"WaitDlg"), nullptr);
    EXPECT_FALSE(wait.IsCreated());
}

TEST(Window, ShowCommandsHideMinimiseAndRestore)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    EXPECT_FALSE(dlg.IsWindowVisible()) << "created hidden";
    dlg.ShowWindow(kSwShow);
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.ShowWindow(kSwMinimize);
    EXPECT_TRUE(dlg.IsMinimized());
    dlg.ShowWindow(kSwShowNormal);
    EXPECT_FALSE(dlg.IsMinimized());
    dlg.ShowWindow(kSwMinimize);
    // BringToFront also restores a minimised window and leaves it visible.
    dlg.BringToFront();
    EXPECT_FALSE(dlg.IsMinimized());
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.ShowWindow(kSwHide);
    EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST(Window, MessagesToADestroyedWindowAreDropped)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    // A message posted before the destroy is dropped, like one posted after it, and SendMessage to
    // the destroyed window returns 0.
    dlg.PostMessage(0x0444, 1, 2);
    dlg.DestroyWindow();
    dlg.PostMessage(0x0444, 3, 4);
    EXPECT_EQ(dlg.SendMessage(0x0444, 5, 6), 0);
    PumpUntil([] { return false; }, 30);
    EXPECT_TRUE(dlg.messages.empty());
}

} // namespace
