#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The bodies of the worker's tasks, by task number. The controller registers
// the device tasks (2 to 5); each page registers the tasks it runs. A
// task's body runs on the worker thread with the main window disabled,
// unless it may wait on the network for long (the update checks): that one
// leaves the window to the user, so that a slow server does not grey it
// out, and holds it (TaskSink::HoldWindow) only while it asks the keyboard.
class TaskTable {
public:
    struct Entry {
        std::string owner;
        std::function<void()> body;
        // The page that queues the task shows the wait dialog; the worker
        // closes it after the body and waits 100 ms before the window is
        // enabled again, so the keyboard settles before the next command.
        bool closesWaitDialog = false;
        bool holdsWindow = true;
    };

    // False (and nothing registered) when the task has an owner already: the
    // refusal is traced with both owners and remembered, and the controller
    // refuses to start with any refusal.
    bool Register(int32_t task, std::string owner, std::function<void()> body, bool closesWaitDialog,
                  bool holdsWindow = true);
    // The entry of a task, or null for a task that nobody runs.
    const Entry* Find(int32_t task) const;

    // One line per refused task ("task 6: profiles, already keys").
    const std::vector<std::string>& Refusals() const { return refusals_; }

private:
    std::map<int32_t, Entry> entries_;
    std::vector<std::string> refusals_;
};
