/*
 * Exercises the worker thread base class: a subclass supplies TaskBody, which the base calls once
 * per turn after StartWorker is given a period, until RequestStop. WaitForStop, HasStopped,
 * IsRunning and JoinWorker then report on the run and end it. The tests check four things: queued
 * tasks finish in order while the main thread keeps appending; a stop cuts short both the sleep
 * between turns and a pause taken on the worker's own token; a restart hands out a fresh token;
 * and a worker that was never started counts as stopped.
 */
#include "app/CThreadBasic.h"
#include "app/TaskQueue.h"
#include "base/StopToken.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A worker that takes one task per turn from a queue, as the controller does,
// and records what it saw.
class QueueWorker : public CThreadBasic {
public:
    // Joining here stops the thread before this class's fields are destroyed, since they are
    // destroyed before the base destructor runs and TaskBody uses them.
    ~QueueWorker() override { JoinWorker(); }

    // Only the worker thread writes to done, and the test reads it after the worker stops, so it
    // has no lock. turns and the flag are read while the worker runs, so they are atomic.
    TaskQueue queue;
    std::vector<int32_t> done;
    std::atomic<int> turns{0};
    std::atomic<bool> frontStayedWhileRunning{true};

protected:
    void TaskBody() override
    {
        ++turns;
        // The task is read but not removed, so it stays at the front while it runs. The sleep
        // widens the window in which a main-thread Append could disturb the front, and the second
        // Front call checks that it did not.
        const auto task = queue.Front();
        if (!task)
            return;
        std::this_thread::sleep_for(2ms);
        if (queue.Front() != task)
            frontStayedWhileRunning = false;
        done.push_back(*task);
        // The task is removed only after it is recorded, so the main thread's IsEmpty poll sees an
        // empty queue only once every task is in done.
        queue.RemoveFront();
    }
};

TEST(Worker, RunsQueuedTasksInOrderWhileTheMainThreadAppends)
{
    QueueWorker worker;
    ASSERT_TRUE(worker.StartWorker(1ms));
    // A second start is refused while the worker runs.
    EXPECT_FALSE(worker.StartWorker(1ms));
    for (int32_t t = 0; t < 200; ++t)
        worker.queue.Append(t);
    // This polls for up to about two seconds, while the worker takes at most one task per 1 ms
    // turn.
    for (int i = 0; i < 2000 && !worker.queue.IsEmpty(); ++i)
        std::this_thread::sleep_for(1ms);
    worker.RequestStop();
    ASSERT_TRUE(worker.WaitForStop(1000ms));
    EXPECT_TRUE(worker.HasStopped());
    EXPECT_FALSE(worker.IsRunning());
    ASSERT_EQ(worker.done.size(), 200u);
    for (int32_t t = 0; t < 200; ++t)
        EXPECT_EQ(worker.done[t], t);
    EXPECT_TRUE(worker.frontStayedWhileRunning);
}

TEST(Worker, StopWakesThePeriodSleepAndRestartWorks)
{
    QueueWorker worker;
    // The period is 10 s, so WaitForStop succeeding within one second shows that the stop woke the
    // sleep between turns.
    ASSERT_TRUE(worker.StartWorker(10s));
    while (worker.turns.load() == 0)
        std::this_thread::sleep_for(1ms);
    worker.RequestStop();
    EXPECT_TRUE(worker.WaitForStop(1000ms));
    // Joining first removes the old thread, and only then is a restart expected to succeed.
    worker.JoinWorker();
    EXPECT_TRUE(worker.StartWorker(33ms));
    worker.queue.Append(7);
    for (int i = 0; i < 1000 && !worker.queue.IsEmpty(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(worker.done, std::vector<int32_t>{7});
}

// A task body that spends its time in a pause on the worker's token, as the
// factory reset and the upload do.
class PausingWorker : public CThreadBasic {
public:
    ~PausingWorker() override { JoinWorker(); }

    std::atomic<bool> pausing{false};
    std::atomic<bool> pauseCompleted{false};

protected:
    void TaskBody() override
    {
        pausing = true;
        // This records whether the 60 s pause ran to its end. A stop request makes it return false
        // early.
        pauseCompleted = PauseUnlessStopped(StopToken(), 60s);
    }
};

TEST(Worker, StopEndsAPauseInsideTheTaskAndARestartHandsOutANewToken)
{
    PausingWorker worker;
    ASSERT_TRUE(worker.StartWorker(1ms));
    while (!worker.pausing)
        std::this_thread::sleep_for(1ms);
    // The token is taken before the stop so it can be checked afterwards: the request reaches
    // tokens that were handed out earlier.
    const std::stop_token first = worker.StopToken();
    EXPECT_FALSE(first.stop_requested());
    worker.RequestStop();
    // Far below the pause: only the stop request can have ended it.
    EXPECT_TRUE(worker.WaitForStop(30s));
    EXPECT_TRUE(first.stop_requested());
    EXPECT_FALSE(worker.pauseCompleted);
    worker.JoinWorker();

    ASSERT_TRUE(worker.StartWorker(1ms));
    // The token after the restart has no stop request, so it is a new one and not the first one,
    // which stays stopped.
    EXPECT_FALSE(worker.StopToken().stop_requested());
    worker.JoinWorker();
}

TEST(Worker, NeverStartedCountsAsStopped)
{
    QueueWorker worker;
    // With no start there is nothing to wait for, so even a zero-length wait succeeds.
    EXPECT_TRUE(worker.HasStopped());
    EXPECT_TRUE(worker.WaitForStop(0ms));
}

} // namespace
