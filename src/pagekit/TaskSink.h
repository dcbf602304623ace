#pragma once

#include <cstdint>
#include <stop_token>

// How a page hands work to the worker. The controller implements it; page
// tests use a recording sink that can run the registered tasks inline.
class TaskSink {
public:
    virtual ~TaskSink() = default;

    // Appends a task to the worker's queue. Any thread.
    virtual void Queue(int32_t task) = 0;
    // Appends the task unless it already waits unstarted in the queue, since
    // that one will read the newest settings when it runs; true when
    // appended. Tasks that read what to send when they start use it, so a
    // burst of changes sends once and the last change wins. Any thread.
    virtual bool QueueOnce(int32_t task)
    {
        Queue(task);
        return true;
    }
    // True when nothing is queued and no task runs; a page ignores some
    // choices while a task waits.
    virtual bool IsIdle() const = 0;
    // Covers the main window with the wait dialog until the worker has run
    // the queued task that closes it. Call after Queue, on the UI thread; it
    // runs the dialog's modal loop and returns when the dialog is closed.
    virtual void ShowWait() = 0;
    // Requested when the window closes in an orderly way: a task body hands
    // it to its transfers and waits, so that it ends within one report
    // instead of running on after the window's controls are gone. A sink
    // without a worker never stops its tasks.
    virtual std::stop_token TaskStopToken() const { return {}; }
    // For a task registered without holding the window: holds it disabled
    // while the body asks the keyboard, and hands it back. Worker thread.
    virtual void HoldWindow(bool /*held*/) {}
};
