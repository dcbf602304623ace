#pragma once

#include "definitions/KeyboardEntry.h"
#include "device/EmulatedHidTransport.h"
#include "device/EmulatedKeyboard.h"
#include "device/HidDeviceManager.h"
#include "platform/Shell.h"
#include "protocol/KeyboardAccess.h"
#include "pagekit/KeyboardList.h"
#include "pagekit/PageContext.h"
#include "pagekit/PageLinks.h"
#include "pagekit/PageModule.h"
#include "pagekit/RouteTable.h"
#include "pagekit/Selection.h"
#include "pagekit/TaskSink.h"
#include "pagekit/TaskTable.h"
#include "pagekit/TextCatalogue.h"
#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"
#include "ui/MDialog.h"

#include "support/TempFolder.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A task sink that only records: what was queued, and how often the wait
// dialog was asked for. RunQueued runs the recorded tasks inline through the
// task table, as the worker would, without a thread.
class RecordingTaskSink : public TaskSink {
public:
    void Queue(int32_t task) override;
    // As the worker's queue: not again while the task waits unrun.
    bool QueueOnce(int32_t task) override;
    bool IsIdle() const override;
    void ShowWait() override { ++waitShown; }

    std::vector<int32_t> Queued() const;
    // Runs and removes every queued task (also those the tasks queue) in
    // order; returns the tasks run. A task without a body is skipped.
    std::vector<int32_t> RunQueued(const TaskTable& table);
    // Pretends a task is running, as while the worker uploads.
    void SetBusy(bool busy) { busy_ = busy; }

    int waitShown = 0;

private:
    mutable std::mutex lock_;
    std::deque<int32_t> queue_;
    std::vector<int32_t> all_;
    std::atomic<bool> busy_{false};
};

// Opens nothing; keeps what it was asked to open or start.
class RecordingShell : public Shell {
public:
    bool OpenAddress(const Text& address) override
    {
        opened.push_back(address);
        return true;
    }
    bool StartProgram(const Text& program) override
    {
        started.push_back(program);
        return true;
    }
    std::vector<Text> opened;
    std::vector<Text> started;
};

// One page module on an offscreen main window of 1200 x 720 in private
// surroundings: a profile database in a temporary folder, the shipped light
// frames, both emulated keyboards behind a device manager, the selection set
// to the legacy or the framed keyboard with its shipped layout, and a
// recording task sink. There is no controller and no worker thread: the
// window routes notifications and messages through the page's routes, and
// tests run queued tasks with RunQueuedTasks.
class PageHarness {
public:
    enum class Kind { Legacy, Framed };

    explicit PageHarness(Kind keyboard = Kind::Legacy, int32_t languageId = 1033);
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    // Makes the page with the harness context, links it, declares its routes
    // and tasks, builds and places its controls and starts it.
    template <typename Page, typename... Args>
    Page& Load(Args&&... args)
    {
        auto page = std::make_unique<Page>(context_, std::forward<Args>(args)...);
        Page& loaded = *page;
        Attach(std::move(page));
        return loaded;
    }

    MDialog& Window();
    PageContext& Context() { return context_; }
    RecordingTaskSink& Tasks() { return tasks_; }
    RecordingShell& DesktopShell() { return shell_; }
    ProfileDatabase& Profiles() { return profiles_; }
    LightFrameDatabase& LightFrames() { return lightFrames_; }
    HidDeviceManager& Devices() { return devices_; }
    EmulatedKeyboard& Keyboard();
    Selection& GetSelection() { return selection_; }
    PageLinks& Links() { return links_; }
    const RouteTable& Routes() const { return routes_; }
    const TaskTable& TaskBodies() const { return taskTable_; }
    const TextCatalogue& Texts() const { return texts_; }
    std::atomic<int32_t>& LanguageId() { return languageId_; }

    // A notification as a control reports it; the page's result.
    LResult Notify(int id, int code, WParam wParam = 0, LParam lParam = 0);
    // Runs the queued tasks inline; returns those run.
    std::vector<int32_t> RunQueuedTasks() { return tasks_.RunQueued(taskTable_); }
    // Saves a picture of the window under the build tree's artifacts folder;
    // returns its path, empty when it could not be written.
    std::string Screenshot(const std::string& name);

private:
    class HarnessWindow;
    class FakeKeyboardList : public KeyboardList {
    public:
        std::vector<KeyboardEntry> Keyboards() const override { return entries; }
        void SetLastChange(int32_t change, int32_t deviceType) override { changes.emplace_back(change, deviceType); }
        std::vector<KeyboardEntry> entries;
        std::vector<std::pair<int32_t, int32_t>> changes;
    };

    void Attach(std::unique_ptr<PageModule> page);

    TempFolder folder_;
    std::atomic<int32_t> languageId_;
    TextCatalogue texts_;
    RecordingShell shell_;
    ProfileDatabase profiles_;
    LightFrameDatabase lightFrames_;
    std::shared_ptr<EmulatedHidTransport> transport_;
    HidDeviceManager devices_;
    KeyboardAccess keyboardAccess_;
    FakeKeyboardList keyboards_;
    RecordingTaskSink tasks_;
    Selection selection_;
    PageLinks links_;
    RouteTable routes_;
    TaskTable taskTable_;
    std::unique_ptr<HarnessWindow> window_;
    PageContext context_;
    std::vector<std::unique_ptr<PageModule>> pages_;
    Kind keyboard_;
};
