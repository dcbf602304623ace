/*
 * Runs the update path's worker tasks for the main window: software and firmware checks through
 * UpdateCheck and package downloads through DownloadPackage. The constructor fills every unset
 * part of Setup with a default that uses the page context, so tests can replace the server,
 * launcher, process end and messages. A check that finds a newer version marks its button and
 * queues the matching download; a download shows a progress window and, when the package's program
 * started, ends the process. The shared abort_ flag, set by Stop or a started program, makes
 * running transfers stop and later downloads return at once.
 */
#include "update/UpdateModule.h"

#include "definitions/ProductConfig.h"
#include "protocol/KeyboardAccess.h"
#include "platform/Folders.h"
#include "platform/Shell.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/PageContext.h"
#include "pagekit/Selection.h"
#include "pagekit/TaskIds.h"
#include "pagekit/TaskSink.h"
#include "pagekit/TaskTable.h"
#include "pagekit/TextCatalogue.h"
#include "pagekit/WindowMessages.h"
#include "ui/MDialog.h"
#include "ui/UpgradeButton.h"
#include "update/DownloadProgressWindow.h"

#include <unistd.h>

namespace {

// The exit request's code for "end at once", as the tray menu sends it.
constexpr LParam kEndAtOnce = 610;

// Texts of the progress window.
constexpr int kSoftwareDownloadText = 1201;
constexpr int kFirmwareDownloadText = 1202;
constexpr int kSizeUnknownText = 1203;
// Messages of the updates.
constexpr int kSoftwareUpdateCaption = 156;
constexpr int kNewerFromPackagesText = 477;
constexpr int kNothingArrivedText = 478;
constexpr int kNotRunnableText = 479;

} // namespace

UpdateModule::UpdateModule(PageContext& context, Setup setup)
    : PageModule(context),
      setup_(std::move(setup)),
      check_([this](const Text& url, Text& text) { return FetchText(url, text, TaskHttpOptions()); })
{
    // Points every transfer's abort flag at this module's own flag, so Stop reaches transfers
    // started from copies of these options.
    setup_.http.abort = &abort_;
    if (setup_.userDataFolder.empty())
        setup_.userDataFolder = GetUserDataFolder();
    if (!setup_.endProcess)
        setup_.endProcess = [this] { context_.window.PostMessage(messages::kExitRequest, 0, kEndAtOnce); };
    if (!setup_.canReplaceProgram)
        setup_.canReplaceProgram = [] { return access(TextToUtf8(GetModuleFolder()).c_str(), W_OK) == 0; };
    if (!setup_.tell) {
        // The detail goes on its own line under the catalogue text; every message uses the
        // software update caption.
        setup_.tell = [this](int messageText, const Text& detail, int32_t style) {
            Text message = context_.texts.LoadText(messageText);
            if (!detail.empty())
                message += u"\n" + detail;
            return ShowMessageBox(&context_.window, message, context_.texts.LoadText(kSoftwareUpdateCaption), style,
                                  context_.texts);
        };
    }
}

UpdateModule::~UpdateModule() = default;

void UpdateModule::RegisterTasks(TaskTable& tasks)
{
    // The window stays usable while a slow server takes its time (up to the
    // transfer's bounds); the firmware check holds it while it asks the
    // keyboard for its version.
    tasks.Register(tasks::kSoftwareCheck, Name(), [this] { CheckSoftware(); }, false, false);
    tasks.Register(tasks::kFirmwareCheck, Name(), [this] { CheckFirmware(); }, false, false);
    tasks.Register(tasks::kSoftwareDownload, Name(), [this] { Download(PackageKind::Software); }, false);
    tasks.Register(tasks::kFirmwareDownload, Name(), [this] { Download(PackageKind::FirmwareTool); }, false);
}

// The product configuration is read once here and its copy is returned by every later call; before
// Start, Software() yields a default SoftwareInfo unless the setup gave one.
void UpdateModule::Start()
{
    if (!setup_.software) {
        const SoftwareInfo software = ReadProductConfig(ProductConfigPath(GetModuleFolder())).software;
        setup_.software = [software] { return software; };
    }
}

void UpdateModule::Stop()
{
    // Transfers watch this flag through their options, and Download and TellOutcome check it
    // before doing more.
    abort_ = true;
}

void UpdateModule::OnKeyboardSwitched()
{
    check_.KeyboardSwitched();
}

SoftwareInfo UpdateModule::Software() const
{
    return setup_.software ? setup_.software() : SoftwareInfo{};
}

HttpOptions UpdateModule::TaskHttpOptions() const
{
    // The abort pointer set in the constructor comes along with the copy; the stop token is taken
    // per call so it belongs to the task running now.
    HttpOptions options = setup_.http;
    options.stop = context_.tasks.TaskStopToken();
    return options;
}

void UpdateModule::MarkButton(int id)
{
    // A button that is not found is skipped without error.
    if (auto* button = context_.window.FindControl<UpgradeButton>(id))
        button->SetUpgradeStatus(kUpgradeAvailable);
}

void UpdateModule::CheckSoftware()
{
    const SoftwareInfo software = Software();
    if (!check_.CheckSoftwareUpdate(software.version, software.updateAddress))
        return;
    MarkButton(setup_.softwareButtonId);
    // The button is marked in both cases; only the way to the new version differs.
    if (!setup_.canReplaceProgram()) {
        // An installer fetched into the user's folder could not replace a
        // copy of the system's packages: the user is sent to the web page.
        if (setup_.tell(kNewerFromPackagesText, check_.PublishedSoftwareVersion(), CUIMessageBox::kStyleTwoButtons) == 1
            && !software.websiteAddress.empty())
            context_.shell.OpenAddress(software.websiteAddress);
        return;
    }
    context_.tasks.Queue(tasks::kSoftwareDownload);
}

void UpdateModule::CheckFirmware()
{
    const SelectionState selection = context_.selection.Get();
    const bool offered = check_.CheckFirmwareUpdate(selection.layout.firmwareAddress, [&](int32_t& raw) {
        // The window is held only while the keyboard is asked, not while the server is.
        context_.tasks.HoldWindow(true);
        const std::optional<int32_t> version = context_.keyboard.FirmwareVersion(selection.devicePosition);
        context_.tasks.HoldWindow(false);
        // A keyboard that gave no version leaves raw at 0, which the check treats as no offer.
        raw = version.value_or(0);
        return version.has_value();
    });
    if (!offered)
        return;
    MarkButton(setup_.firmwareButtonId);
    context_.tasks.Queue(tasks::kFirmwareDownload);
}

void UpdateModule::Download(PackageKind kind)
{
    // A download queued before Stop or before another package's program started does nothing.
    if (abort_)
        return;
    const bool software = kind == PackageKind::Software;
    // The version is the one the last check stored; the firmware address is read from the current
    // layout when the download runs.
    const PackagePlan plan =
        software ? PlanPackage(kind, check_.PublishedSoftwareVersion(), Software().updateAddress, setup_.userDataFolder)
                 : PlanPackage(kind, check_.PublishedFirmwareVersion(), context_.selection.Layout().firmwareAddress,
                               setup_.userDataFolder);

    progress_ = std::make_unique<DownloadProgressWindow>(
        context_.texts.LoadText(software ? kSoftwareDownloadText : kFirmwareDownloadText),
        context_.texts.LoadText(kSizeUnknownText));
    progress_->Open(context_.window);

    PackageServices services;
    services.download = [this](const Text& url, const Text& path, const ProgressFn& progress) {
        return DownloadFile(url, path, progress, TaskHttpOptions());
    };
    services.launch = [this](const Text& program) { return context_.shell.StartProgram(program); };
    // The same task token lets the unpacking end when the task is stopped.
    services.limits.stop = context_.tasks.TaskStopToken();
    const PackageOutcome outcome =
        DownloadPackage(plan, services, [this](int value) { progress_->SetProgress(value); });

    if (outcome == PackageOutcome::ProgramStarted) {
        // Nothing more is fetched while the window ends the process; the
        // progress window stays at 100 until then.
        abort_ = true;
        setup_.endProcess();
        return;
    }
    // The window is closed and freed before the outcome message, so ProgressWindow() is null from
    // here on.
    progress_->DestroyWindow();
    progress_.reset();
    TellOutcome(outcome);
}

void UpdateModule::TellOutcome(PackageOutcome outcome)
{
    // A download that ends without a program running never ends in silence,
    // unless the window is closing (the stop ended it).
    if (abort_ || context_.tasks.TaskStopToken().stop_requested())
        return;
    if (outcome == PackageOutcome::NoArchive)
        setup_.tell(kNothingArrivedText, {}, CUIMessageBox::kStyleOneButton);
    else if (outcome == PackageOutcome::ProgramNotStarted || outcome == PackageOutcome::ProgramNotRunnable)
        setup_.tell(kNotRunnableText, Software().websiteAddress, CUIMessageBox::kStyleOneButton);
}
