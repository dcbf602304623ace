/*
 * Drives the window shell with a visible 800 by 500 main dialog: close-button choices, the tray
 * icon and its menu, message boxes, auxiliary windows and the wait dialog. `Shell` wires
 * `TrayIcon` and `CloseBehaviour` to the main window, fake settings and shipped texts. Both are
 * given a `trayShown` flag and an `ended` counter so outcomes can be read afterwards. The shown
 * calls are modal, so each test first arms a `WhenShown` that inspects and answers the dialog from
 * inside its event loop, then makes the call.
 */
#include "FakeSettings.h"
#include "ShellTestSupport.h"

#include "pagekit/AuxiliaryWindows.h"
#include "pagekit/CUIMessageBox.h"
#include "app/CloseBehaviour.h"
#include "app/CloseWindowTipDlg.h"
#include "app/TrayIcon.h"
#include "pagekit/WaitDialogHolder.h"
#include "pagekit/WaitDlg.h"
#include "ui/CGifPicture.h"
#include "ui/CImageButton.h"
#include "ui/CRadioButton.h"
#include "ui/MText.h"
#include "ui/QtText.h"
#include "ui/UiTestSupport.h"

#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Members are built in declaration order: `tray` needs `main` and `texts`, and `close` needs
// `tray`, so this order must stay.
class Shell : public testing::Test, protected ShippedTexts {
protected:
    FakeSettings settings;
    RecordingDialog main;
    bool trayShown = true;
    TrayIcon tray{main, texts, [this] { return trayShown; }};
    int ended = 0;
    CloseBehaviour close{main, settings, texts, tray, [this] { ++ended; }};

    void SetUp() override
    {
        ASSERT_TRUE(main.CreateAt(800, 500, nullptr, u"Main"));
        main.ShowWindow(kSwShow);
        // Uses an icon file that does not exist, yet the tray is expected present unless the
        // program ends.
        tray.AddTrayIcon(u"no such icon.ico");
    }
};

struct CloseCase {
    const char* what;
    // `storedAfter` works the same way. A null there is compared as "-", meaning no `exit_mode`
    // key after the close.
    const char16_t* stored; // null: nothing stored
    int prompt;             // 0: no prompt expected; 1, 2: apply that choice; -1: closed without apply
    bool trayShown;
    const char16_t* storedAfter;
    bool ends;
    bool hidden;
    bool minimised;
};

class CloseButtonCase : public Shell, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseButtonCase, FollowsTheStoredChoice)
{
    const CloseCase& c = GetParam();
    if (c.stored)
        settings.values[u"exit_mode"] = c.stored;
    trayShown = c.trayShown;
    bool firstChoiceSelected = false;
    // Records whether choice 31 was preselected, then applies the case's choice or closes the
    // prompt unanswered.
    WhenShown prompt(CloseWindowTipDlg::kWindowTitle, [&](MWindow& window) {
        firstChoiceSelected = static_cast<MDialog&>(window).FindControl<CRadioButton>(31)->GetCheck() != 0;
        if (c.prompt > 0) {
            EXPECT_TRUE(CloseWindowTipDlg::ApplyOpenPrompt(c.prompt));
        } else {
            window.PostMessage(kWmClose, 0, 0);
        }
    });

    close.CloseButton();

    EXPECT_EQ(prompt.Shown(), c.prompt != 0) << c.what;
    if (prompt.Shown()) {
        // Whenever the close button asks, the first choice is preselected, whatever was stored.
        EXPECT_TRUE(firstChoiceSelected) << c.what;
    }
    const auto stored = settings.values.find(u"exit_mode");
    EXPECT_EQ(stored == settings.values.end() ? Text(u"-") : stored->second, c.storedAfter ? c.storedAfter : u"-")
        << c.what;
    EXPECT_EQ(ended, c.ends ? 1 : 0) << c.what;
    EXPECT_EQ(tray.IsPresent(), !c.ends) << c.what;
    EXPECT_EQ(main.IsWindowVisible(), !c.hidden) << c.what;
    EXPECT_EQ(main.IsMinimized(), c.minimised) << c.what;
    // A hidden window must come back through a left press on the tray.
    if (c.hidden) {
        tray.OnTrayMessage(kTrayLeftDown);
        EXPECT_TRUE(main.IsWindowVisible()) << c.what;
    }
}

// Stored "0" and "abc" still ask, while "7" exits without asking. Without a tray, hiding minimises
// instead, e.g. stored "1" with the tray off stays visible and minimised. Closing the prompt
// unanswered stores nothing and ends the program.
INSTANTIATE_TEST_SUITE_P(
    Table, CloseButtonCase,
    testing::Values(
        CloseCase{"first close, hide chosen", nullptr, 1, true, u"1", false, true, false},
        CloseCase{"first close, exit chosen", nullptr, 2, true, u"2", true, false, false},
        CloseCase{"first close, prompt closed without apply", nullptr, -1, true, nullptr, true, false, false},
        CloseCase{"not chosen yet", u"0", 1, true, u"1", false, true, false},
        CloseCase{"not a number asks too", u"abc", 1, true, u"1", false, true, false},
        CloseCase{"exit", u"2", 0, true, u"2", true, false, false},
        CloseCase{"unknown value exits", u"7", 0, true, u"7", true, false, false},
        CloseCase{"hide", u"1", 0, true, u"1", false, true, false},
        CloseCase{"hide without a tray minimises", u"1", 0, false, u"1", false, false, true},
        CloseCase{"first close without a tray", nullptr, 1, false, u"1", false, false, true}),
    [](const testing::TestParamInfo<CloseCase>& info) { return "case" + std::to_string(info.index); });

// Unlike the close button, this always asks, preselects the stored choice (32 for "2") and shows
// the prompt on top. Applying choice 1 stores "1", switches the tooltip from text 172 to 171 and
// does not end the program.
TEST_F(Shell, CloseOptionsFromTheTrayAlwaysAskAndRenewTheTooltip)
{
    settings.values[u"exit_mode"] = u"2";
    auto* button = main.CreateControl<CImageButton>(41, {0, 0, 20, 20});
    button->SetTooltip(close.CloseButtonTooltip());
    EXPECT_EQ(button->GetTooltip(), texts.LoadText(172));

    bool exitSelected = false;
    bool topMost = false;
    Text title;
    WhenShown prompt(CloseWindowTipDlg::kWindowTitle, [&](MWindow& window) {
        auto& dialog = static_cast<MDialog&>(window);
        exitSelected = dialog.FindControl<CRadioButton>(32)->GetCheck() && !dialog.FindControl<CRadioButton>(31)->GetCheck();
        topMost = window.GetWidget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        title = dialog.FindControl(30)->GetText();
        CloseWindowTipDlg::ApplyOpenPrompt(1);
    });
    close.ChangeCloseOptions(button);

    EXPECT_TRUE(prompt.Shown());
    EXPECT_TRUE(exitSelected);
    EXPECT_TRUE(topMost);
    EXPECT_EQ(title, texts.LoadText(11));
    EXPECT_EQ(settings.values[u"exit_mode"], u"1");
    EXPECT_EQ(button->GetTooltip(), texts.LoadText(171));
    EXPECT_EQ(ended, 0);
}

TEST_F(Shell, TrayMenuCarriesTheCommandsInTheCurrentLanguage)
{
    QMenu* menu = tray.GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(ToText(menu->actions()[0]->text()), texts.LoadText(10));
    EXPECT_EQ(ToText(menu->actions()[1]->text()), texts.LoadText(11));

    // The catalogue reads the language when a text is loaded. Showing the menu after this change
    // gives it the new language.
    language = 2052;
    main.ShowWindow(kSwHide);
    tray.OnTrayMessage(kTrayRightUp);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(main.IsWindowVisible());
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("退出"));

    tray.ChooseCommand(kTrayCommandExit);
    EXPECT_FALSE(menu->isVisible());
    // The exit command reaches the main window as a posted command, so events are pumped until it
    // arrives.
    ASSERT_TRUE(PumpUntil([&] { return !main.messages.empty(); }));
    EXPECT_EQ(main.messages.back().msg, kWmCommand);
    EXPECT_EQ(main.messages.back().wParam, kTrayCommandExit);
}

TEST_F(Shell, TrayDoubleClickRestoresAMinimisedWindow)
{
    main.ShowWindow(kSwMinimize);
    tray.OnTrayMessage(kTrayLeftDoubleClick);
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_FALSE(main.IsMinimized());
    // A tray message the icon does not act on leaves the restored window as it is.
    tray.OnTrayMessage(0x0200);
    EXPECT_TRUE(main.IsWindowVisible());
}

struct BoxCase {
    const char* what;
    int32_t style;
    // A negative `answer` calls `CloseAuxiliaryWindows` from another thread while the box is open.
    int answer; // 1, 2: press that button; 0: window closed; -1: auxiliary windows closed from the worker
    int result;
    std::vector<int> buttonTexts;
};

class MessageBoxCase : public Shell, public testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxCase, ReturnsTheAnswer)
{
    const BoxCase& c = GetParam();
    std::vector<Text> buttons;
    Text title;
    Text message;
    std::thread worker;
    WhenShown box(CUIMessageBox::kWindowTitle, [&](MWindow& window) {
        auto& dialog = static_cast<MDialog&>(window);
        title = dialog.FindControl(31)->GetText();
        message = dialog.FindControl(32)->GetText();
        for (const int id : {33, 34}) {
            if (MControl* button = dialog.FindControl(id))
                buttons.push_back(button->GetText());
        }
        if (c.answer > 0) {
            EXPECT_TRUE(CUIMessageBox::AnswerOpenBox(c.answer));
        } else if (c.answer == 0) {
            window.GetWidget()->close();
        } else {
            // The worker is joined only after `ShowMessageBox` returns. Both a desktop close and
            // this close count as cancel, result 2.
            worker = std::thread([] { CloseAuxiliaryWindows(); });
        }
    });

    const int result = ShowMessageBox(&main, u"Delete the profile?", u"Profiles", c.style, texts);
    if (worker.joinable())
        worker.join();

    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(title, u"Profiles");
    EXPECT_EQ(message, u"Delete the profile?");
    std::vector<Text> expected;
    for (const int text : c.buttonTexts)
        expected.push_back(texts.LoadText(text));
    EXPECT_EQ(buttons, expected) << c.what;
    // Once answered, the box no longer exists under its title.
    EXPECT_EQ(MWindow::FindByTitle(CUIMessageBox::kWindowTitle), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxCase,
    testing::Values(BoxCase{"one button", 0, 1, 1, {20}},
                    BoxCase{"two buttons, first", 4, 1, 1, {23, 25}},
                    BoxCase{"two buttons, second", 4, 2, 2, {23, 25}},
                    BoxCase{"closed by the desktop counts as cancel", 4, 0, 2, {23, 25}},
                    BoxCase{"device change closes it as cancel", 4, -1, 2, {23, 25}},
                    BoxCase{"no buttons", 9, -1, 2, {}}),
    [](const testing::TestParamInfo<BoxCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(Shell, AuxiliaryWindowsCloseByTitleAndTipsHide)
{
    RecordingDialog tip;
    ASSERT_TRUE(tip.CreateAt(100, 40, nullptr, u"KeyboardTip Window"));
    tip.ShowWindow(kSwShow);
    RecordingDialog menu;
    ASSERT_TRUE(menu.CreateAt(100, 40, nullptr, u"Menu Window"));
    RecordingDialog other;
    ASSERT_TRUE(other.CreateAt(100, 40, nullptr, u"Unrelated"));

    CloseAuxiliaryWindows();
    EXPECT_FALSE(tip.IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return !menu.messages.empty(); }));
    EXPECT_EQ(menu.messages[0].msg, kWmClose);
    EXPECT_EQ(menu.messages[0].wParam, 0u);
    PumpUntil([] { return false; }, 20);
    EXPECT_TRUE(other.messages.empty());
}

TEST_F(Shell, WaitDialogCoversTheWindowUntilTheWorkerClosesIt)
{
    WaitDialogHolder wait;
    MRect area;
    bool running = false;
    std::thread worker;
    WhenShown shown(WaitDlg::kWindowTitle, [&](MWindow& window) {
        area = window.GetWindowRect();
        running = static_cast<MDialog&>(window).FindControl<CGifPicture>(30)->IsRunning();
        worker = std::thread([&] { wait.CloseWaitDialog(); });
    });
    wait.ShowWaitDialog(main);
    worker.join();

    const MRect parent = main.GetWindowRect();
    EXPECT_EQ(area.Width(), 102);
    EXPECT_EQ(area.Height(), 102);
    // The dialog is centred on the main window. If that window's rect is 800 by 500, the offsets
    // are (800-102)/2 = 349 and (500-102)/2 = 199.
    EXPECT_EQ(area.left, parent.left + (parent.Width() - 102) / 2);
    EXPECT_EQ(area.top, parent.top + (parent.Height() - 102) / 2);
    EXPECT_TRUE(running);
    EXPECT_FALSE(wait.IsOpen());
    // The holder keeps the dialog object after closing it.
    EXPECT_NE(wait.Get(), nullptr);
}

TEST_F(Shell, NewWaitDialogReplacesTheOpenOne)
{
    WaitDialogHolder wait;
    WaitDlg* first = nullptr;
    WaitDlg* second = nullptr;
    int opened = 0;
    std::unique_ptr<WhenShown> next;
    WhenShown shown(WaitDlg::kWindowTitle, [&](MWindow&) {
        ++opened;
        first = wait.Get();
        // Armed inside the first handler, because the first `WhenShown` stops looking once it
        // fires.
        next = std::make_unique<WhenShown>(WaitDlg::kWindowTitle, [&](MWindow&) {
            second = wait.Get();
            wait.CloseWaitDialog();
        });
        // From inside the first dialog's loop, as a page queueing a second task does.
        wait.ShowWaitDialog(main);
    });
    wait.ShowWaitDialog(main);

    // The first handler ran once, so the nested `ShowWaitDialog` replaced the open dialog rather
    // than stacking another one the first watcher saw. The outer call returns once the second
    // dialog is closed.
    EXPECT_EQ(opened, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(wait.Get(), second);
    EXPECT_FALSE(wait.IsOpen());
}

} // namespace
