#pragma once

#include "base/Text.h"
#include "ui/ControlRegistry.h"
#include "ui/ModalLoops.h"
#include "ui/SkinImageCache.h"
#include "ui/UiCallQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

class MWindow;

// The UI library's process-wide state: the skin folder and theme, the control
// classes known by name, the open top-level windows and the queue that carries
// other threads' calls to the UI thread.
class Manager {
public:
    static Manager& Instance();

    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Absolute folder ending in '/': the module folder, "skins/" and the theme.
    void SetSkinFolder(const Text& folder);
    const Text& GetSkinFolder() const;
    Text GetTheme() const;
    // Full path of a skin file; the file name may use '\' or doubled '/' as
    // separators, as the program's image names do.
    Text SkinPath(const Text& file) const;

    ControlRegistry& Controls() { return controls_; }
    UiCallQueue& Calls() { return calls_; }
    ModalLoops& Loops() { return loops_; }
    SkinImageCache& Images() { return images_; }

    // Work the windows have queued for the UI thread and not yet done: window
    // messages posted and not delivered, zero-time timers running, modal
    // loops asked to end that have not returned. UI thread.
    bool HasPendingWork() const;
    void CountPostedMessage(int change) { postedMessages_ += change; }
    void CountZeroTimers(int change) { zeroTimers_ += change; }

    // Open top-level windows, for lookup by title. Safe from any thread.
    void AddWindow(MWindow* window);
    void RemoveWindow(MWindow* window);
    // The most recently opened window with that title, or null.
    MWindow* FindWindowByTitle(const Text& title) const;
    // The open windows, oldest first.
    std::vector<MWindow*> GetWindows() const;

private:
    Manager();

    Text skinFolder_;
    ControlRegistry controls_;
    UiCallQueue calls_;
    ModalLoops loops_;
    SkinImageCache images_;
    std::atomic<int> postedMessages_{0};
    std::atomic<int> zeroTimers_{0};
    mutable std::mutex windowsMutex_;
    std::vector<MWindow*> windows_;
};
