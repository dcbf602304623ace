#include "UiTestSupport.h"

#include "ui/MText.h"
#include "ui/Manager.h"
#include "ui/ModalLoops.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A loop nested in the window: it runs, and returns its result.
struct Nested {
    const char* name;
    std::function<int(RecordingDialog& window)> run;
    int ended;  // its result when the window's destruction ends it
};

int ChildDialog(RecordingDialog& window)
{
    RecordingDialog child;
    if (!child.CreateAt(200, 100, &window, u"Child"))
        return -2;
    const int result = child.ShowModal();
    child.DestroyDialog();
    return result;
}

const Nested kNested[] = {
    {"child dialog", ChildDialog, 0},
    {"dialog of a child dialog",
     [](RecordingDialog& window) {
         RecordingDialog child;
         if (!child.CreateAt(200, 100, &window, u"Child"))
             return -2;
         int inner = -3;
         QTimer::singleShot(0, [&] { inner = ChildDialog(child); });
         child.ShowModal();
         child.DestroyDialog();
         return inner;
     },
     0},
    {"file dialog",
     [](RecordingDialog& window) {
         QFileDialog dialog;
         dialog.setOption(QFileDialog::DontUseNativeDialog, true);
         return RunDialog(dialog, &window);
     },
     QDialog::Rejected},
    {"plain message box",
     [](RecordingDialog& window) {
         QMessageBox box(QMessageBox::Information, QStringLiteral("title"), QStringLiteral("text"), QMessageBox::Ok);
         RunDialog(box, &window);
         return 0;
     },
     0},
};

// The window is destroyed from inside a loop nested in it, as an orderly
// close from a timer or another thread does. The loop ends, the code below
// it still finds the window's controls, no new loop starts meanwhile, and the
// window goes once that code has returned.
TEST(ModalLoops, AWindowOutlivesTheLoopsNestedInIt)
{
    for (const Nested& nested : kNested) {
        SCOPED_TRACE(nested.name);
        RecordingDialog window;
        ASSERT_TRUE(window.CreateAt());
        window.CreateControl<MText>(5, {10, 10, 100, 30}, u"still here");
        int result = -1;
        Text after;
        int late = 0;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(50, [&] { window.DestroyWindow(); });
            result = nested.run(window);
            MControl* text = window.FindControl(5);
            after = text ? text->GetText() : u"gone";
            RecordingDialog another;
            late = another.CreateAt(200, 100, &window, u"Late") ? another.ShowModal() : -2;
        });
        window.ShowModal();
        EXPECT_EQ(result, nested.ended);
        EXPECT_EQ(TextToUtf8(after), "still here");
        EXPECT_EQ(late, -1) << "a loop started while the window was going";
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.IsCreated());
        EXPECT_TRUE(Manager::Instance().Loops().Running().empty());
        EXPECT_FALSE(Manager::Instance().HasPendingWork());
    }
}

// Posted messages and zero-time timers count as work the windows have left
// until they are delivered, or the window that would get them is gone.
TEST(ModalLoops, PostedMessagesAndZeroTimersArePendingWork)
{
    RecordingDialog window;
    ASSERT_TRUE(window.CreateAt());
    EXPECT_FALSE(Manager::Instance().HasPendingWork());
    window.PostMessage(0x0444, 1, 2);
    EXPECT_TRUE(Manager::Instance().HasPendingWork());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(Manager::Instance().HasPendingWork());
    window.SetTimer(7, 0);
    EXPECT_TRUE(Manager::Instance().HasPendingWork());
    window.KillTimer(7);
    EXPECT_FALSE(Manager::Instance().HasPendingWork());
    window.SetTimer(8, 0);
    window.PostMessage(0x0444, 1, 2);
    window.DestroyWindow();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(Manager::Instance().HasPendingWork());
}

} // namespace
