#include "app/TaskQueue.h"

void TaskQueue::Append(int32_t task)
{
    std::lock_guard guard(lock_);
    tasks_.push_back(task);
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
