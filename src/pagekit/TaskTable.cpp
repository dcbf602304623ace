/*
 * Maps each task number to the one module that runs it; a second registration is refused and
 * remembered, and the first body stays.
 */
#include "pagekit/TaskTable.h"

#include "base/Trace.h"

bool TaskTable::Register(int32_t task, std::string owner, std::function<void()> body, bool closesWaitDialog,
                         bool holdsWindow)
{
    if (const Entry* held = Find(task)) {
        refusals_.push_back("task " + std::to_string(task) + ": " + owner + ", already " + held->owner);
        Trace("tasks", "%s", refusals_.back().c_str());
        return false;
    }
    entries_.emplace(task, Entry{std::move(owner), std::move(body), closesWaitDialog, holdsWindow});
    return true;
}

const TaskTable::Entry* TaskTable::Find(int32_t task) const
{
    const auto found = entries_.find(task);
    // The pointer stays valid across later registrations, since a map's elements do not move when
    // others are added.
    return found == entries_.end() ? nullptr : &found->second;
}
