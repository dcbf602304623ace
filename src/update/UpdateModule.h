#pragma once

#include "definitions/KeyboardEntry.h"
#include "pagekit/PageModule.h"
#include "update/HttpTransfer.h"
#include "update/PackageDownload.h"
#include "update/UpdateCheck.h"

#include <atomic>
#include <functional>
#include <memory>

class DownloadProgressWindow;

// The update checks and package downloads of the main window: the worker
// tasks 11 to 14. The checks mark the two upgrade buttons of the settings
// page and queue the downloads; a download shows its progress in a small
// window over the main window and, once the package's program runs, ends the
// process with status 0. The buttons' clicks and message boxes stay with the
// settings page, which reads the marks.
class UpdateModule : public PageModule {
public:
    struct Setup {
        // The upgrade buttons (UpgradeButton controls of the main window).
        int softwareButtonId = 0;
        int firmwareButtonId = 0;
        // The software's version and update address; read from the product
        // configuration beside the program when not given.
        std::function<SoftwareInfo()> software;
        // Ends with '/'; the user data folder when empty.
        Text userDataFolder;
        // Connection limits; the abort flag is the module's own.
        HttpOptions http;
        // Ends the process with status 0 once the package's program runs.
        // When not given, the window is asked through the exit request that
        // the tray menu uses, so the end happens on the window's thread
        // between two events, never inside its teardown.
        std::function<void()> endProcess;
        // Whether this copy of the program may replace itself: its module
        // folder is writable by the user. A copy installed from the system's
        // packages is not; its updates come from the package manager or the
        // product's web page. By default the module folder is checked.
        std::function<bool()> canReplaceProgram;
        // Shows a message (text id, then a detail line) with one or two
        // buttons (style 0 or 4); 1 for the first button. A message box over
        // the window by default.
        std::function<int(int messageText, const Text& detail, int32_t style)> tell;
    };

    UpdateModule(PageContext& context, Setup setup);
    ~UpdateModule() override;

    std::string Name() const override { return "update"; }
    void RegisterTasks(TaskTable& tasks) override;
    void Start() override;
    // The orderly close: a transfer in progress stops at once.
    void Stop() override;
    void OnKeyboardSwitched() override;

    const UpdateCheck& Check() const { return check_; }
    // The progress window of the download running or ended last by starting
    // its program; null otherwise.
    const DownloadProgressWindow* ProgressWindow() const { return progress_.get(); }

private:
    void CheckSoftware();
    void CheckFirmware();
    void Download(PackageKind kind);
    void MarkButton(int id);
    void TellOutcome(PackageOutcome outcome);
    SoftwareInfo Software() const;
    // The transfer options of a worker task: the setup's, stopped by the
    // worker's stop token.
    HttpOptions TaskHttpOptions() const;

    Setup setup_;
    std::atomic<bool> abort_{false};
    UpdateCheck check_;
    std::unique_ptr<DownloadProgressWindow> progress_;
};
