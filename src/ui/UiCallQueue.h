#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

// Carries calls made on other threads over to the UI thread. A caller off the
// UI thread blocks until its call has run there. The UI thread runs queued
// calls from its event loop, and also from Wait, so that it can wait for a
// thread that is itself blocked in a UI call without deadlocking.
class UiCallQueue {
public:
    UiCallQueue();
    ~UiCallQueue();
    UiCallQueue(const UiCallQueue&) = delete;
    UiCallQueue& operator=(const UiCallQueue&) = delete;

    // True on the thread of the application object, or when there is none yet.
    bool IsUiThread() const;

    // Runs call on the UI thread and returns when it has run.
    void Run(const std::function<void()>& call);

    // Waits until done() holds or timeoutMs have passed (negative: no bound);
    // on the UI thread queued calls keep running meanwhile. Returns done().
    bool Wait(const std::function<bool()>& done, int timeoutMs);

    // Runs every queued call; called on the UI thread.
    void Serve();

private:
    struct Pending {
        const std::function<void()>* call = nullptr;
        bool finished = false;
    };

    void EnsureDispatcher();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending*> queue_;
    std::unique_ptr<QObject> dispatcher_;
};
