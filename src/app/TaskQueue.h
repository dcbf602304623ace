#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

// The worker's queue of task numbers: appended at the back by the main
// thread, read and removed at the front by the worker. Every access holds the
// one lock; none holds it while a task runs, so the main thread can always
// append.
class TaskQueue {
public:
    void Append(int32_t task);
    // Appends task unless it waits in the queue already; the front counts as
    // waiting only while frontStarted is false. True when appended.
    bool AppendUnlessWaiting(int32_t task, bool frontStarted);
    // The front task, left in the queue until RemoveFront.
    std::optional<int32_t> Front() const;
    void RemoveFront();
    bool IsEmpty() const;
    size_t Size() const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::deque<int32_t> tasks_;
};
