#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A background worker: while running, it calls the task body and then sleeps
// for the period. Stopping clears the running flag; the loop ends after the
// current body and signals the stop event. The owner waits for that event
// (bounded), and the destructor always joins the thread, so the worker never
// outlives the object whose body it runs.
class CThreadBasic {
public:
    CThreadBasic() = default;
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // Starts the worker with the given period unless it is running already.
    bool StartWorker(std::chrono::milliseconds period, bool repeat = true);

    // Clears the running flag; the worker ends after its current body.
    void RequestStop();

    // True once the worker loop has ended (the stop event is signalled).
    bool HasStopped() const;

    // Waits for the stop event at most `timeout`; true when it came.
    bool WaitForStop(std::chrono::milliseconds timeout);

    // Ends the worker: stops it and joins its thread. Derived classes call
    // it first in their destructor, while their task body is still valid.
    void JoinWorker();

    bool IsRunning() const { return running_.load(); }
    std::chrono::steady_clock::time_point StartTick() const { return startTick_; }

protected:
    // One turn of the worker: handles at most one task.
    virtual void TaskBody() = 0;

private:
    void Loop();

    std::atomic<bool> running_{false};
    bool repeat_ = true;
    std::chrono::milliseconds period_{33};
    std::chrono::steady_clock::time_point startTick_{};

    mutable std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopped_ = true;
    // Wakes the period sleep early when the worker is told to stop.
    std::condition_variable wake_;

    std::thread thread_;
};
