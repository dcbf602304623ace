/*
 * Saves a screenshot of the close prompt, both message box layouts and the wait dialog in each
 * tested language. `Capture` arms a `WhenShown` that waits for the window title, lets it paint,
 * grabs the widget as a PNG and then runs the given close action. Closing is what lets the modal
 * show call return. Each `Capture` must therefore exist before its show call, which blocks until
 * the window goes.
 */
#include "FakeSettings.h"
#include "ShellTestSupport.h"

#include "pagekit/CUIMessageBox.h"
#include "app/CloseWindowTipDlg.h"
#include "pagekit/WaitDialogHolder.h"
#include "pagekit/WaitDlg.h"
#include "ui/UiTestSupport.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Uses `ORVA_TEST_ARTIFACTS` if set, else `../artifacts` from the working folder, and creates the
// folder. A name such as "shell-1033-wait.png" is appended after a slash.
QString ArtifactPath(const std::string& name)
{
    QString folder = qEnvironmentVariable("ORVA_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::current().absoluteFilePath(QStringLiteral("../artifacts"));
    QDir().mkpath(folder);
    return folder + QStringLiteral("/") + QString::fromStdString(name);
}

// Grabs the window once it has painted, saves it, then lets close end it.
WhenShown Capture(const Text& title, const std::string& file, std::function<void(MWindow&)> close)
{
    return WhenShown(title, [file, close](MWindow& window) {
        // The predicate never holds, so this just pumps events up to the limit of 120, giving the
        // window time to paint before the grab.
        PumpUntil([] { return false; }, 120);
        const QImage shot = window.GetWidget()->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(ArtifactPath(file))) << file;
        // Without this close the modal call in the test would not return.
        close(window);
    });
}

class ShellScreenshot : public testing::TestWithParam<int32_t>, protected ShippedTexts {
protected:
    FakeSettings settings;
    RecordingDialog main;

    void SetUp() override
    {
        // Set before any text is loaded, so `texts` delivers this test's language.
        language = GetParam();
        ASSERT_TRUE(main.CreateAt(800, 500, nullptr, u"Main"));
        main.ShowWindow(kSwShow);
    }
    std::string Name(const char* what) const { return "shell-" + std::to_string(GetParam()) + "-" + what + ".png"; }
};

TEST_P(ShellScreenshot, ClosePrompt)
{
    const auto shot = Capture(CloseWindowTipDlg::kWindowTitle, Name("close-prompt"),
                              [](MWindow& w) { w.PostMessage(kWmClose, 0, 0); });
    ShowClosePrompt(&main, settings, texts);
}

TEST_P(ShellScreenshot, MessageBoxes)
{
    {
        // The inner block ends this `WhenShown` before the second box is armed, so each box is
        // grabbed only by its own capture.
        const auto shot = Capture(CUIMessageBox::kWindowTitle, Name("message-one-button"),
                                  [](MWindow&) { CUIMessageBox::AnswerOpenBox(1); });
        // Style 0 gives one button and style 4 two, matching the layouts named in the files.
        ShowMessageBox(&main, texts.LoadText(175), texts.LoadText(156), 0, texts);
    }
    const auto shot = Capture(CUIMessageBox::kWindowTitle, Name("message-two-buttons"),
                              [](MWindow&) { CUIMessageBox::AnswerOpenBox(2); });
    ShowMessageBox(&main, texts.LoadText(167), texts.LoadText(168), 4, texts);
}

TEST_P(ShellScreenshot, WaitDialog)
{
    WaitDialogHolder wait;
    // Closing the dialog is what ends `ShowWaitDialog` below.
    const auto shot = Capture(WaitDlg::kWindowTitle, Name("wait"), [&](MWindow&) { wait.CloseWaitDialog(); });
    wait.ShowWaitDialog(main);
}

INSTANTIATE_TEST_SUITE_P(Languages, ShellScreenshot, testing::Values(1033, 2052),
                         [](const testing::TestParamInfo<int32_t>& info) { return std::to_string(info.param); });

} // namespace
