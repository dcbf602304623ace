#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

// A background worker: while running, it calls the task body and then sleeps
// for the period. Stopping clears the running flag and requests a stop on the
// worker's stop token, which the body hands to its long tasks so that they
// end at their next safe point; the loop ends after the current body and
// signals the stop event. The destructor always joins the thread, so the
// worker never outlives the object whose body it runs.
class CThreadBasic {
public:
    CThreadBasic() = default;
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // Starts the worker with the given period unless it is running already.
    bool StartWorker(std::chrono::milliseconds period, bool repeat = true);

    // Clears the running flag and requests a stop on the token; the worker
    // ends after its current body.
    void RequestStop();

    // The token of the current run: stop is requested by RequestStop (and a
    // new start hands out a new token). Any thread.
    std::stop_token StopToken() const { return stopSource_.get_token(); }

    // True once the worker loop has ended (the stop event is signalled).
    bool HasStopped() const;
    // When the worker loop last ended (for the close's trace).
    std::chrono::steady_clock::time_point StoppedAt() const;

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
    // Replaced only by StartWorker, while no worker thread runs.
    std::stop_source stopSource_;

    mutable std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopped_ = true;
    std::chrono::steady_clock::time_point stoppedAt_{};
    // Wakes the period sleep early when the worker is told to stop.
    std::condition_variable wake_;

    std::thread thread_;
};
