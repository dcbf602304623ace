/*
 * Checks that work started on other threads is carried out on the UI thread: posted and sent
 * window messages, the end of a modal loop, control calls made from a worker, and
 * WaitServingUiCalls, which serves such calls while the UI thread waits. In each test a
 * std::thread worker acts while the UI thread pumps or waits. The worker is joined before the
 * results are compared.
 */
#include "UiTestSupport.h"

#include "ui/MText.h"
#include "ui/UiCall.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The application object's thread is the one the UI runs on.
bool OnUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A dialog whose SendMessage handler reports the thread it ran on.
class EchoDialog : public RecordingDialog {
public:
    LResult OnWindowMessage(uint32_t msg, WParam wParam, LParam lParam) override
    {
        // Returns wParam+lParam only on the UI thread and -1 elsewhere, so the expected 40+2=42
        // proves both where the handler ran and that its result travelled back.
        if (msg == 0x0444)
            return OnUiThread() ? static_cast<LResult>(wParam) + lParam : -1;
        return RecordingDialog::OnWindowMessage(msg, wParam, lParam);
    }
};

TEST(Threads, MessagePostedFromAnotherThreadArrivesOnTheUiThread)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    std::thread worker([&] {
        // Both posts finish and the worker is joined before any pumping, so the messages can only
        // be handled once the UI thread pumps, in posting order.
        dlg.PostMessage(kWmDeviceChange, 0x8000, 7);
        dlg.PostMessage(0x0723, 610, 0);
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return dlg.messages.size() == 2; }));
    EXPECT_EQ(dlg.messages[0].msg, kWmDeviceChange);
    EXPECT_EQ(dlg.messages[0].wParam, 0x8000u);
    EXPECT_EQ(dlg.messages[0].lParam, 7);
    EXPECT_EQ(dlg.messages[1].msg, 0x0723u);
    EXPECT_EQ(dlg.messages[1].wParam, 610u);
    EXPECT_TRUE(dlg.messages[0].onUiThread && dlg.messages[1].onUiThread);
}

TEST(Threads, SendMessageFromAnotherThreadRunsOnTheUiThreadAndReturnsItsResult)
{
    EchoDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    std::atomic<LResult> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // SendMessage blocks the worker until the UI thread handles the message, so the main
        // thread pumps before joining; joining first would leave both threads waiting.
        result = dlg.SendMessage(0x0444, 40, 2);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
}

TEST(Threads, ModalLoopEndedFromAnotherThread)
{
    for (const int expected : {kModalOk, kModalCancel}) {
        RecordingDialog dlg;
        ASSERT_TRUE(dlg.CreateAt());
        std::thread worker([&] {
            // The 20 ms pause lets ShowModal enter its loop before the worker asks it to end.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (expected == kModalOk)
                dlg.DoOK();
            else
                dlg.DoCancel();
        });
        EXPECT_EQ(dlg.ShowModal(), expected);
        worker.join();
    }
}

TEST(Threads, UiCallsFromAWorkerRunOnTheUiThread)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    MText* status = dlg.CreateControl<MText>(52, {0, 0, 200, 30}, u"text 60");
    std::atomic<bool> done{false};
    bool ranOnUi = false;
    Text seen;
    std::thread worker([&] {
        // These control calls come from the worker; GetText must already see the new text, and the
        // hidden state is checked later on the UI thread.
        status->SetText(u"text 61");
        status->SetVisible(false);
        seen = status->GetText();
        // UiCall runs the lambda and hands back its return value, here whether it ran on the UI
        // thread.
        ranOnUi = UiCall([] { return OnUiThread(); });
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(seen, u"text 61");
    EXPECT_TRUE(ranOnUi);
    EXPECT_FALSE(status->IsVisible());
}

// The UI thread waits for a worker that is itself blocked in a UI call: a
// plain wait would never return.
TEST(Threads, WaitingForAWorkerServesItsUiCalls)
{
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.CreateAt());
    MText* status = dlg.CreateControl<MText>(52, {0, 0, 200, 30}, {});
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> turns{0};
    std::thread worker([&] {
        while (!stop) {
            status->SetText(u"busy");
            dlg.EnableWindow(true);
            ++turns;
        }
        stopped = true;
    });
    // Repeats 100 ms waits until the worker has completed at least one round of UI calls.
    while (turns == 0)
        WaitServingUiCalls([&] { return turns > 0; }, 100);
    stop = true;
    // After stop is set the worker may still be blocked in a UI call; serving calls during the
    // wait lets it finish that round and leave.
    EXPECT_TRUE(WaitServingUiCalls([&] { return stopped.load(); }, 5000));
    worker.join();
    EXPECT_EQ(status->GetText(), u"busy");
}

TEST(Threads, WaitServingUiCallsGivesUpAfterItsTimeout)
{
    const auto start = std::chrono::steady_clock::now();
    // A predicate that never holds must make the wait return false, and no sooner than its 50 ms
    // timeout.
    EXPECT_FALSE(WaitServingUiCalls([] { return false; }, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

} // namespace
