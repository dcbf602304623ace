#pragma once

#include "app/CThreadBasic.h"
#include "app/CloseBehaviour.h"
#include "app/LayoutApply.h"
#include "app/PageModules.h"
#include "app/TaskQueue.h"
#include "app/TrayIcon.h"
#include "protocol/KeyboardAccess.h"
#include "pagekit/KeyboardList.h"
#include "pagekit/PageContext.h"
#include "pagekit/RouteTable.h"
#include "pagekit/Selection.h"
#include "pagekit/TaskSink.h"
#include "pagekit/TaskTable.h"
#include "pagekit/TextCatalogue.h"
#include "pagekit/WaitDialogHolder.h"
#include "definitions/KeyboardEntry.h"
#include "definitions/ProductConfig.h"
#include "definitions/LayoutDefinition.h"
#include "ui/QtTranslations.h"
#include "ui/MDialog.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

struct AppContext;
class CDeviceCtrl;
class HidDeviceManager;
class MTabCtrl;
class UpgradeButton;

// The main window's controls that the controller and the pages address. They
// are looked up by id, so they are null until the page layout has built them
// and every use checks for that.
class KeyboardDef {
protected:
    explicit KeyboardDef(MDialog& window) : window_(window) {}

    CDeviceCtrl* DeviceSelector() const;
    MTabCtrl* TabControl() const;
    MControl* Control(int id) const { return window_.FindControl(id); }

private:
    MDialog& window_;
};

// The main window and the controller of the program: it owns the selection
// the pages work on, the page modules, one route table for every
// notification and window message, and one worker that carries out long
// tasks one at a time from a queue.
//
// Ownership: the controller owns its page modules (destroyed after the
// worker has ended, before the window's controls go) and its wait dialog,
// which is destroyed before the main window so that no child window outlives
// its parent.
class KeyboardDlg : public MDialog,
                    public KeyboardDef,
                    public CThreadBasic,
                    public TaskSink,
                    public KeyboardList {
public:
    KeyboardDlg(AppContext& context, HidDeviceManager& devices, const PageComposer& compose = ComposeProductPages);
    ~KeyboardDlg() override;

    // Creates the main window, centres it and runs its modal loop; returns the
    // loop's result, or -1 when the window cannot start: two owners of one
    // route, window message, task or control id (each traced by name).
    int Run();

    // TaskSink: the page modules' way to the worker.
    void Queue(int32_t task) override { QueueTask(task); }
    bool QueueOnce(int32_t task) override { return tasks_.AppendUnlessWaiting(task, taskRunning_.load()); }
    bool IsIdle() const override { return IsWorkerIdle(); }
    void ShowWait() override;
    std::stop_token TaskStopToken() const override { return StopToken(); }
    void HoldWindow(bool held) override { EnableWindow(!held); }

    void QueueTask(int32_t task);
    bool IsTaskQueueEmpty() const { return tasks_.IsEmpty(); }
    // True when the worker is between tasks and has nothing queued.
    bool IsWorkerIdle() const;
    // True while a page waits for an answer from the desktop.
    bool AwaitsDesktop() const;

    // Device list refresh, the update after it, and the switch to the keyboard
    // the selector shows. Run by tasks 2 to 4 and once during initialisation.
    void RefreshDevices();
    void UpdateAfterRefresh();
    int StatusTextId() const;
    void SetConfigNotice();
    void NoteStoreFailure();
    void SwitchDevice();

    int32_t SelectedDevicePosition() const { return selection_.DevicePosition(); }
    int32_t CurrentDeviceType() const { return selection_.DeviceType(); }
    int32_t SelectedKeyboardIndex() const { return selection_.KeyboardIndex(); }
    bool KeyboardPresent() const { return keyboardPresent_; }
    int32_t CurrentPage() const { return currentPage_; }
    Text LayoutName() const { return selection_.LayoutName(); }
    LayoutDefinition Layout() const { return selection_.Layout(); }
    Selection& GetSelection() { return selection_; }
    const RouteTable& Routes() const { return routes_; }
    const TaskTable& TaskBodies() const { return taskTable_; }
    PageModules& Pages() { return pages_; }

    // Set by device notifications: 1 after an arrival, 2 after a removal, and
    // the device type of the keyboard the change concerned.
    void SetLastChange(int32_t change, int32_t deviceType) override;

    // The configured keyboards; filled once during initialisation.
    std::vector<KeyboardEntry> Keyboards() const override;
    SoftwareInfo& Software() { return software_; }

    AppContext& Context() { return context_; }
    const TextCatalogue& Texts() const { return texts_; }
    TrayIcon& Tray() { return tray_; }
    WaitDialogHolder& WaitDialog() { return wait_; }

    // Re-applies every text of the main window in the current language.
    void RefreshTexts();

    // The orderly close: asks the running task to stop, waits until the
    // worker has ended (serving its UI calls meanwhile), then destroys the
    // window, which ends its modal loop. Nothing the task uses goes first.
    void DestroyDialog() override;

    // Ends the process at once (the close button's and the tray menu's exit,
    // after the tray icon is removed). Tests replace it to observe the exit.
    void SetExitHandler(std::function<void(int)> handler) { exit_ = std::move(handler); }

    // The media and browser keys that the macro recorder does not record
    // (virtual-key codes); filled when the window initialises.
    const std::set<int>& MediaKeys() const { return mediaKeys_; }

    // Called after OnInitDialog has run, with the window initialised; the
    // simulator starts its automation from here.
    void SetInitialisedHandler(std::function<void()> handler) { initialised_ = std::move(handler); }

    // Called after every routed notification and window message (UI thread)
    // and after every worker task (worker thread): whatever the window
    // shows may have changed. Set before Run.
    void SetActivityHandler(std::function<void()> handler) { activity_ = std::move(handler); }

protected:
    LResult OnWindowMessage(uint32_t msg, WParam wParam, LParam lParam) override;
    bool OnInitDialog() override;
    void InitUI() override;
    void UISize() override;
    LResult OnMessage(int id, int code, WParam wParam, LParam lParam) override;
    void OnLButtonDown(int x, int y) override;
    void OnTimer(int id) override;

    void TaskBody() override;

private:
    void DeclareOwnRoutes();
    void RegisterOwnTasks();
    LResult OnCommand(WParam wParam, LParam lParam);
    void CloseButton();
    void OpenWebsite();
    void OpenStore();
    void DeviceChosen();
    void PageSwitch(int tabIndex);
    void ShowKeyboardPage();
    void ShowHomeWithoutKeyboard();
    // The tab index a keyboard's selection shows first; -1 for none.
    int LandingTab() const;
    // The keyboard pictures of the pages built (or of the one page given),
    // and the lighting page's sliders once it is built; the others are null.
    LayoutPictures BuiltPictures(std::optional<int> pageItem) const;
    LightSliders LightingSliders() const;
    // A page built after keyboard switches gets their layout.
    void PageBuilt(int pageItem);
    void SetHeader(int textId, const Text& icon);
    void SetHeaderFor(int pageItem);
    // Text or tooltip of a control from the language file; 0 clears the text.
    void SetText(int id, int textId);
    void SetTooltip(int id, int textId);
    void SetHeaderControlsVisible(bool visible);
    void EndProcess();
    // Requests the stop and waits until the worker has ended.
    void StopWorker();
    void NoteActivity() const;
    // The tray icon's tip names the profile the keyboard works with.
    void ShowProfileInTray();

    AppContext& context_;
    HidDeviceManager& devices_;
    KeyboardAccess keyboardAccess_;
    TextCatalogue texts_;
    QtTranslations qtTexts_;
    TrayIcon tray_;
    CloseBehaviour close_;
    WaitDialogHolder wait_;

    TaskQueue tasks_;
    std::atomic<bool> taskRunning_{false};

    Selection selection_;
    PageModules pages_;
    PageContext pageContext_;
    RouteTable routes_;
    TaskTable taskTable_;

    // Written by the worker and read by the main thread.
    std::atomic<bool> keyboardPresent_{false};
    // A configured keyboard is attached but this user may not open it: the
    // device rule that grants access is missing. accessRefusalShown_ says
    // whether the user has been told since the refusal began; only the
    // refresh writes it (at initialisation, then on the worker).
    std::atomic<bool> accessRefused_{false};
    bool accessRefusalShown_ = false;
    // Whether config.xml gave the keyboards; written once at initialisation,
    // before the worker starts. Otherwise the home page says so and names
    // the file instead of "no keyboard connected".
    ProductConfigStatus configStatus_ = ProductConfigStatus::Read;
    // The profile store that could not be opened is told once per run; the
    // worker's device switch finds it.
    std::atomic<bool> storeFailureShown_{false};
    std::atomic<int32_t> lastChange_{0};
    std::atomic<int32_t> changedDeviceType_{0};
    std::atomic<int32_t> currentPage_{0};

    // Guards the keyboard entries' connection fields, which the worker
    // writes while the main thread may read them.
    mutable std::mutex modelLock_;
    std::vector<KeyboardEntry> keyboards_;
    SoftwareInfo software_;
    // The layout (name, function flags) the last keyboard switch gave the
    // pictures, and the one whose capabilities set the sliders.
    std::optional<std::pair<Text, int32_t>> picturesLayout_;
    Text capabilitiesLayout_;

    std::set<int> mediaKeys_;

    std::function<void(int)> exit_;
    std::function<void()> initialised_;
    std::function<void()> activity_;
};
