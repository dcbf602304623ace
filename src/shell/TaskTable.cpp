/*
 * Keeps worker task bodies by task number; the first owner to register a number keeps it.
 */
#include "shell/TaskTable.h"

#include "base/Trace.h"

bool TaskTable::Register(int32_t task, std::string owner, std::function<void()> body, bool closesWaitDialog)
{
    // A second registration of the same number is traced with both owners and refused.
    if (const Entry* held = Find(task)) {
        Trace("tasks", "task %d: %s, already %s", task, owner.c_str(), held->owner.c_str());
        return false;
    }
    entries_.emplace(task, Entry{std::move(owner), std::move(body), closesWaitDialog});
    return true;
}

const TaskTable::Entry* TaskTable::Find(int32_t task) const
{
    const auto found = entries_.find(task);
    return found == entries_.end() ? nullptr : &found->second;
}
