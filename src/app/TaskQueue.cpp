/*
 * Keeps the worker's task numbers in a deque guarded by one mutex. Each method holds the lock only
 * for its own access, so a caller that reads Front and later calls RemoveFront makes two separate
 * locked steps.
 */
#include "app/TaskQueue.h"

#include <algorithm>
#include <iterator>

void TaskQueue::Append(int32_t task)
{
    std::lock_guard guard(lock_);
    tasks_.push_back(task);
}

bool TaskQueue::AppendUnlessWaiting(int32_t task, bool frontStarted)
{
    std::lock_guard guard(lock_);
    // Once the front task has started it no longer counts as waiting, so the search skips it. With
    // the queue [7, 3] and frontStarted true, appending 7 succeeds and appending 3 is refused.
    const auto waiting = frontStarted && !tasks_.empty() ? std::next(tasks_.begin()) : tasks_.begin();
    if (std::find(waiting, tasks_.end(), task) != tasks_.end())
        return false;
    tasks_.push_back(task);
    return true;
}

std::optional<int32_t> TaskQueue::Front() const
{
    std::lock_guard guard(lock_);
    if (tasks_.empty())
        return std::nullopt;
    return tasks_.front();
}

void TaskQueue::RemoveFront()
{
    std::lock_guard guard(lock_);
    // Removing from an empty queue does nothing.
    if (!tasks_.empty())
        tasks_.pop_front();
}

bool TaskQueue::IsEmpty() const
{
    std::lock_guard guard(lock_);
    return tasks_.empty();
}

size_t TaskQueue::Size() const
{
    std::lock_guard guard(lock_);
    return tasks_.size();
}

void TaskQueue::Clear()
{
    std::lock_guard guard(lock_);
    tasks_.clear();
}
