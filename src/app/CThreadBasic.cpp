/*
 * Runs the worker loop declared in the header: StartWorker resets the per-run state and launches
 * Loop on a new thread, and RequestStop and JoinWorker end it. The stop flag, its time and the
 * period sleep all share stopLock_.
 */
#include "app/CThreadBasic.h"

CThreadBasic::~CThreadBasic()
{
    JoinWorker();
}

bool CThreadBasic::StartWorker(std::chrono::milliseconds period, bool repeat)
{
    // A thread that ended on its own stays joinable until JoinWorker joins it, so a restart after
    // such a run needs JoinWorker first.
    if (running_.load() || thread_.joinable())
        return false;
    period_ = period;
    repeat_ = repeat;
    startTick_ = std::chrono::steady_clock::now();
    stopSource_ = std::stop_source();
    {
        std::lock_guard guard(stopLock_);
        stopped_ = false;
    }
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void CThreadBasic::RequestStop()
{
    running_ = false;
    stopSource_.request_stop();
    // Notifying under the lock means the worker either sees running_ false in its wait predicate
    // or is already waiting and gets woken.
    std::lock_guard guard(stopLock_);
    wake_.notify_all();
}

bool CThreadBasic::HasStopped() const
{
    std::lock_guard guard(stopLock_);
    return stopped_;
}

std::chrono::steady_clock::time_point CThreadBasic::StoppedAt() const
{
    std::lock_guard guard(stopLock_);
    return stoppedAt_;
}

bool CThreadBasic::WaitForStop(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(stopLock_);
    return stopSignal_.wait_for(guard, timeout, [this] { return stopped_; });
}

void CThreadBasic::JoinWorker()
{
    RequestStop();
    if (thread_.joinable())
        thread_.join();
}

void CThreadBasic::Loop()
{
    while (running_.load()) {
        TaskBody();
        if (!repeat_)
            break;
        std::unique_lock guard(stopLock_);
        wake_.wait_for(guard, period_, [this] { return !running_.load(); });
    }
    running_ = false;
    std::lock_guard guard(stopLock_);
    stopped_ = true;
    stoppedAt_ = std::chrono::steady_clock::now();
    stopSignal_.notify_all();
}
