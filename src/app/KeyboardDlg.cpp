#include "app/KeyboardDlg.h"

#include "app/AppContext.h"
#include "app/FrameIds.h"
#include "app/HomeIds.h"
#include "app/InterfaceLanguage.h"
#include "app/LayoutApply.h"
#include "app/MainWindowLayout.h"
#include "app/ProductConfigApply.h"
#include "app/SettingsIds.h"
#include "base/StopToken.h"
#include "base/Trace.h"
#include "device/HidDeviceManager.h"
#include "keys/KeyPageIds.h"
#include "lighting/LightingIds.h"
#include "platform/Folders.h"
#include "platform/ProductNames.h"
#include "platform/Shell.h"
#include "pagekit/AuxiliaryWindows.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/TaskIds.h"
#include "pagekit/WindowMessages.h"
#include "store/LightFrameDatabase.h"
#include "store/DisplayName.h"
#include "store/ProfileDatabase.h"
#include "ui/CDeviceCtrl.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MPicture.h"
#include "ui/MSlider.h"
#include "ui/MTabCtrl.h"
#include "ui/Manager.h"
#include "ui/UiCall.h"
#include "ui/UpgradeButton.h"

#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

namespace {

// A keyboard that is hidden from the selector while the companion device is
// attached, and the companion device itself.
constexpr int32_t kCompanionVendor = 0x7A1C;
constexpr int32_t kCompanionProduct = 0x4076;
constexpr int32_t kSharedVendor = 0x1A2C;
constexpr int32_t kSharedProduct = 0x7FFF;

constexpr auto kWorkerPeriod = std::chrono::milliseconds(33);
// A stopped task ends within one report transfer; past this the close says
// in the trace that it is still waiting for one.
constexpr int kWorkerStopNoticeMs = 1000;
// The keyboard settles after a task that closes the wait dialog.
constexpr auto kSettleAfterTask = std::chrono::milliseconds(100);
// Timers of the main window.
namespace timers {
constexpr int kSoftwareCheck = 200;
constexpr int kFirmwareCheck = 300;
// Shows how to let the user open a keyboard that refused access; a timer so
// that the worker, which finds the refusal, never waits on the message box.
constexpr int kAccessRefusedNotice = 400;
// Says that the profile store could not be opened, for the same reason.
constexpr int kStoreNotice = 401;
} // namespace timers

// Texts of a product configuration or profile store that cannot be used.
namespace unreadable_texts {
constexpr int kConfigStatus = 380;
constexpr int kConfigFile = 381;
constexpr int kStoreMessage = 382;
constexpr int kStoreCaption = 383;
constexpr int kStoreWayOut = 384;
} // namespace unreadable_texts

// Virtual-key codes of the browser, volume, media and launch keys.
constexpr int kFirstMediaKey = 166;
constexpr int kLastMediaKey = 183;

// The tray menu's and an outside program's requests to end at once.
constexpr LParam kExitRequestCode = 610;

} // namespace

CDeviceCtrl* KeyboardDef::DeviceSelector() const
{
    return window_.FindControl<CDeviceCtrl>(home_ids::kDeviceSelector);
}

MTabCtrl* KeyboardDef::TabControl() const
{
    return window_.FindControl<MTabCtrl>(frame_ids::kTabControl);
}

KeyboardDlg::KeyboardDlg(AppContext& context, HidDeviceManager& devices, const PageComposer& compose)
    : KeyboardDef(static_cast<MDialog&>(*this)),
      context_(context),
      devices_(devices),
      keyboardAccess_(devices),
      texts_(GetModuleFolder(), context.languageId),
      tray_(*this, texts_),
      close_(*this, context.settings, texts_, tray_, [this] { EndProcess(); }),
      pageContext_{*this,           texts_, context.languageId, context.shell, context.profiles, context.lightFrames,
                   keyboardAccess_, *this,  *this,              selection_,    pages_.Links()}
{
    if (compose)
        compose(pages_, pageContext_, context_, devices_);
    pages_.Links().profileMadeCurrent = [this] { ShowProfileInTray(); };
    pages_.SetOwnerLookup([this](int id) { return routes_.AnyControlOwner(id); });
    pages_.SetBuiltHandler([this](int pageItem) { PageBuilt(pageItem); });
    DeclareOwnRoutes();
    RegisterOwnTasks();
    pages_.Declare(routes_, taskTable_);
}

KeyboardDlg::~KeyboardDlg()
{
    // The worker runs this object's task body: it must be gone before any
    // member is.
    if (!HasStopped())
        StopWorker();
    JoinWorker();
    // The wait dialog is a child window: it goes before the main window.
    wait_.DestroyWaitDialog();
    DestroyWindow();
    context_.profiles.CloseDatabase();
}

int KeyboardDlg::Run()
{
    // Every refusal has been traced with both owners where it happened.
    if (!routes_.Refusals().empty() || !taskTable_.Refusals().empty())
        return -1;
    if (!Create(nullptr, kProductName, 0, 0, 1200, 720))
        return -1;
    if (!RefusedControls().empty()) {
        // Initialisation stopped at the refusal: no worker, no tray icon.
        DestroyWindow();
        return -1;
    }
    CenterWindow();
    return ShowModal();
}

void KeyboardDlg::ShowWait()
{
    wait_.ShowWaitDialog(*this);
}

void KeyboardDlg::DeclareOwnRoutes()
{
    const auto click = [this](int id, void (KeyboardDlg::*action)()) {
        routes_.AddControl(id, kNotifyClick, "frame", [this, action](int, int, WParam, LParam) -> LResult {
            (this->*action)();
            return 1;
        });
    };
    click(frame_ids::kCloseButton, &KeyboardDlg::CloseButton);
    click(frame_ids::kMinimiseButton, &KeyboardDlg::OnMinimize);
    routes_.AddControl(frame_ids::kInertId, kNotifyClick, "frame", [](int, int, WParam, LParam) -> LResult { return 1; });
    click(frame_ids::kWebsiteButton, &KeyboardDlg::OpenWebsite);
    click(frame_ids::kStoreButton, &KeyboardDlg::OpenStore);
    routes_.AddControl(frame_ids::kTabControl, kNotifyClick, "frame", [this](int, int, WParam w, LParam) -> LResult {
        PageSwitch(static_cast<int>(w));
        return 1;
    });
    routes_.AddControl(home_ids::kDeviceSelector, kNotifySelChange, "frame", [this](int, int, WParam, LParam) -> LResult {
        DeviceChosen();
        return 1;
    });

    routes_.AddMessage(kWmCommand, "frame", [this](WParam w, LParam l) { return OnCommand(w, l); });
    routes_.AddMessage(kWmTrayNotify, "frame", [this](WParam, LParam l) { return tray_.OnTrayMessage(l); });
    routes_.AddMessage(messages::kExitRequest, "frame", [this](WParam, LParam l) -> LResult {
        if (l == kExitRequestCode)
            close_.ExitAtOnce();
        return 1;
    });
    routes_.AddMessage(messages::kTextRefresh, "frame", [this](WParam w, LParam l) {
        RefreshTexts();
        return MDialog::OnWindowMessage(messages::kTextRefresh, w, l);
    });
}

void KeyboardDlg::RegisterOwnTasks()
{
    // Tasks 2 and 3 refresh the device list before the keyboard check of the
    // task body; they have nothing left to do after it.
    taskTable_.Register(tasks::kArrivalRefresh, "devices", {}, false);
    taskTable_.Register(tasks::kRemovalRefresh, "devices", {}, false);
    taskTable_.Register(tasks::kSwitchDevice, "devices", [this] { SwitchDevice(); }, false);
    taskTable_.Register(tasks::kDeviceReady, "devices", [this] { pages_.DeviceReady(changedDeviceType_); }, false);
}

void KeyboardDlg::QueueTask(int32_t task)
{
    tasks_.Append(task);
}

bool KeyboardDlg::IsWorkerIdle() const
{
    return tasks_.IsEmpty() && !taskRunning_.load();
}

bool KeyboardDlg::AwaitsDesktop() const
{
    return std::ranges::any_of(pages_.All(), [](const auto& page) { return page->AwaitsDesktop(); });
}

std::vector<KeyboardEntry> KeyboardDlg::Keyboards() const
{
    std::lock_guard guard(modelLock_);
    return keyboards_;
}

void KeyboardDlg::SetLastChange(int32_t change, int32_t deviceType)
{
    lastChange_ = change;
    changedDeviceType_ = deviceType;
}

bool KeyboardDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    // Two controls of one id: the window does not start (Run).
    if (!RefusedControls().empty())
        return false;
    qtTexts_.Apply(context_.languageId);

    if (!context_.lightFrames.OpenLightFrames(GetModuleFolder()))
        Trace("light frames", "the effect previews cannot be read from %s", TextToUtf8(GetModuleFolder()).c_str());

    // Window initialisation. The single-instance service finds this window
    // through the entry, so no window property is needed. The input method is
    // left to Qt, which gives a frameless window none unless a text field
    // asks for one.
    // The tray icon follows the window's first turn of the event loop:
    // finding the desktop's tray may ask the session bus, which is no reason
    // to keep the window from showing. Queued ahead of anything the
    // initialised handler queues, so a hidden start finds the icon.
    QMetaObject::invokeMethod(
        GetWidget(), [this] { tray_.AddTrayIcon(Manager::Instance().SkinPath(u"DeviceDriver.ico")); },
        Qt::QueuedConnection);
    SetIcon(Manager::Instance().SkinPath(u"DeviceDriver.ico"));
    {
        // The worker is not running yet, so the model lock may be held across
        // these UI calls.
        std::lock_guard guard(modelLock_);
        configStatus_ = LoadProductConfig(GetModuleFolder(), devices_, DeviceSelector(),
                                          SoftwareLabels{Control(frame_ids::kTitle), Control(home_ids::kVersionText),
                                                         Control(home_ids::kNoticeText)},
                                          keyboards_, software_);
    }
    SetConfigNotice();
    for (int key = kFirstMediaKey; key <= kLastMediaKey; ++key)
        mediaKeys_.insert(key);

    RefreshDevices();
    UpdateAfterRefresh();

    pages_.Start();

    SetTimer(timers::kSoftwareCheck, 2000);
    SetMTimer(10);

    if (!IsRunning())
        StartWorker(kWorkerPeriod);
    QueueTask(tasks::kArrivalRefresh);

    if (initialised_)
        initialised_();
    return true;
}

void KeyboardDlg::InitUI()
{
    BuildMainWindow(*this, texts_, MainWindowSetup{close_.CloseButtonTooltip()}, pages_);
}

void KeyboardDlg::UISize()
{
    PlaceMainWindow(*this, GetClientWidth(), GetClientHeight(), pages_);
}

LResult KeyboardDlg::OnWindowMessage(uint32_t msg, WParam wParam, LParam lParam)
{
    if (routes_.OwnsMessage(msg)) {
        const LResult result = routes_.DispatchMessage(msg, wParam, lParam);
        NoteActivity();
        return result;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

LResult KeyboardDlg::OnCommand(WParam wParam, LParam lParam)
{
    if (wParam == kTrayCommandExit) {
        close_.ExitAtOnce();
        return 1;
    }
    if (wParam == kTrayCommandCloseOptions)
        close_.ChangeCloseOptions(FindControl(frame_ids::kCloseButton));
    return MDialog::OnWindowMessage(kWmCommand, wParam, lParam);
}

LResult KeyboardDlg::OnMessage(int id, int code, WParam wParam, LParam lParam)
{
    // A notification comes from a control, so its page is built before the
    // handler runs: a page built inside the handler would read the state the
    // handler is half-way through changing.
    FindControl(id);
    const LResult result = routes_.DispatchControl(id, code, wParam, lParam);
    NoteActivity();
    return result;
}

void KeyboardDlg::NoteActivity() const
{
    if (activity_)
        activity_();
}

void KeyboardDlg::CloseButton()
{
    close_.CloseButton();
}

void KeyboardDlg::OpenWebsite()
{
    context_.shell.OpenAddress(software_.websiteAddress);
}

void KeyboardDlg::OpenStore()
{
    context_.shell.OpenAddress(software_.storeAddress);
}

void KeyboardDlg::OnLButtonDown(int, int)
{
    // A press on an empty part of the borderless window drags it.
    StartWindowDrag();
}

void KeyboardDlg::OnTimer(int id)
{
    if (id == timers::kSoftwareCheck) {
        KillTimer(timers::kSoftwareCheck);
        QueueTask(tasks::kSoftwareCheck);
    } else if (id == timers::kFirmwareCheck) {
        KillTimer(timers::kFirmwareCheck);
        QueueTask(tasks::kFirmwareCheck);
    } else if (id == timers::kAccessRefusedNotice) {
        KillTimer(timers::kAccessRefusedNotice);
        // A keyboard being plugged in can refuse a refresh while udev still
        // prepares its nodes: only a refusal that lasts is explained, and a
        // keyboard that opens now is taken into the list instead.
        if (!devices_.AccessStillRefused()) {
            QueueTask(tasks::kArrivalRefresh);
            return;
        }
        ShowMessageBox(this, texts_.LoadText(63), texts_.LoadText(62), CUIMessageBox::kStyleOneButton, texts_);
    } else if (id == timers::kStoreNotice) {
        KillTimer(timers::kStoreNotice);
        using namespace unreadable_texts;
        const Text message = texts_.LoadText(kStoreMessage) + u"\n" + Utf8ToText(context_.profiles.FilePath())
            + u"\n" + texts_.LoadText(kStoreWayOut);
        ShowMessageBox(this, message, texts_.LoadText(kStoreCaption), CUIMessageBox::kStyleOneButton, texts_);
    }
}

void KeyboardDlg::SetConfigNotice()
{
    // The notice line holds the copyright of a readable configuration.
    if (configStatus_ == ProductConfigStatus::Read)
        return;
    if (MControl* notice = FindControl(home_ids::kNoticeText))
        notice->SetText(texts_.LoadText(unreadable_texts::kConfigFile) + u" " + ProductConfigPath(GetModuleFolder()));
}

void KeyboardDlg::NoteStoreFailure()
{
    switch (context_.profiles.LastOpenResult()) {
    case StoreOpenResult::NotAFile:
    case StoreOpenResult::TooLarge:
    case StoreOpenResult::NotADatabase:
    case StoreOpenResult::CannotOpen:
        if (!storeFailureShown_.exchange(true))
            SetTimer(timers::kStoreNotice, 0);
        break;
    default:
        break;
    }
}

void KeyboardDlg::StopWorker()
{
    const auto asked = std::chrono::steady_clock::now();
    RequestStop();
    // The running task uses the window's controls, pages and stores until it
    // returns, and it may be waiting for a UI call: serve them until the
    // worker has ended, however long the task takes to reach a safe point.
    if (!WaitServingUiCalls([this] { return HasStopped(); }, kWorkerStopNoticeMs)) {
        Trace("worker", "still waiting for task %d to stop", tasks_.Front().value_or(0));
        WaitServingUiCalls([this] { return HasStopped(); }, -1);
    }
    // A worker that ended before the request (or was never started) took no time.
    const auto waited = std::max(StoppedAt() - asked, std::chrono::steady_clock::duration::zero());
    Trace("worker", "ended %lld ms after the stop request",
          static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
}

void KeyboardDlg::DestroyDialog()
{
    // The worker first: its task uses the pages, and a page that is
    // stopping may not serve the UI calls the task waits for.
    StopWorker();
    pages_.Stop();
    wait_.DestroyWaitDialog();
    tray_.RemoveTrayIcon();
    {
        std::lock_guard guard(modelLock_);
        keyboards_.clear();
    }
    DestroyWindow();
}

void KeyboardDlg::EndProcess()
{
    if (exit_) {
        exit_(0);
        return;
    }
    EndProcessAtOnce();
}

void KeyboardDlg::TaskBody()
{
    const auto task = tasks_.Front();
    if (!task)
        return;
    taskRunning_ = true;
    // After the task, whichever way it ends.
    const std::unique_ptr<const KeyboardDlg, void (*)(const KeyboardDlg*)> noteActivity(
        this, [](const KeyboardDlg* window) { window->NoteActivity(); });
    if (*task == tasks::kArrivalRefresh || *task == tasks::kRemovalRefresh) {
        RefreshDevices();
        UpdateAfterRefresh();
    }
    const TaskTable::Entry* entry = taskTable_.Find(*task);
    if (!keyboardPresent_ || !entry) {
        // The page that queued the task may have opened the wait dialog; a
        // dropped task must not leave it covering the window.
        if (!entry)
            Trace("tasks", "task %d has no body", *task);
        wait_.CloseWaitDialog();
        tasks_.RemoveFront();
        taskRunning_ = false;
        return;
    }
    if (entry->holdsWindow)
        EnableWindow(false);
    if (entry->body)
        entry->body();
    if (entry->closesWaitDialog) {
        wait_.CloseWaitDialog();
        PauseUnlessStopped(StopToken(), kSettleAfterTask);
    }
    if (entry->holdsWindow)
        EnableWindow(true);
    tasks_.RemoveFront();
    taskRunning_ = false;
}

void KeyboardDlg::RefreshDevices()
{
    devices_.Refresh();
    keyboardPresent_ = devices_.DeviceCount() > 0;
    const bool companionPresent = devices_.FindDevice(kCompanionVendor, kCompanionProduct) != -1;
    struct State {
        int32_t vendorId;
        int32_t productId;
        int state;
    };
    const std::vector<UnopenedInterface> unopened = devices_.UnopenedInterfaces();
    const auto refused = [&](const KeyboardEntry& entry) {
        return std::any_of(unopened.begin(), unopened.end(), [&](const UnopenedInterface& u) {
            return u.status == HidOpenStatus::PermissionDenied && u.vendorId == entry.vendorId &&
                   u.productId == entry.productId;
        });
    };
    bool anyRefused = false;
    std::vector<State> states;
    {
        std::lock_guard guard(modelLock_);
        for (KeyboardEntry& entry : keyboards_) {
            entry.devicePosition = devices_.FindDevice(entry.vendorId, entry.productId);
            entry.connected = entry.devicePosition == -1 ? 0 : 1;
            anyRefused = anyRefused || (!entry.connected && refused(entry));
            const bool shared = entry.vendorId == kSharedVendor && entry.productId == kSharedProduct;
            const int shown = entry.connected && !(shared && companionPresent) ? 1 : 0;
            states.push_back({entry.vendorId, entry.productId, shown});
        }
    }
    accessRefused_ = anyRefused;
    // The selector is a UI call: never made while holding the model lock,
    // which the UI thread takes too.
    if (CDeviceCtrl* selector = DeviceSelector()) {
        for (const State& s : states)
            selector->SetDeviceState(s.vendorId, s.productId, s.state);
    }
}

void KeyboardDlg::UpdateAfterRefresh()
{
    CloseAuxiliaryWindows();
    if (keyboardPresent_) {
        SetText(home_ids::kStatusText, 60);
        const int32_t page = currentPage_;
        const int32_t change = lastChange_;
        if (page == 0 || change == 1) {
            ShowKeyboardPage();
        } else if (change == 2) {
            if (MTabCtrl* tabs = TabControl())
                tabs->SetSelectItem(0);
            selection_.SetDeviceType(0);
            if (MTabCtrl* tabs = TabControl())
                tabs->SetVisible(false);
            SetHeaderControlsVisible(false);
            SetHeader(0, Text());
            ShowKeyboardPage();
        }
    } else {
        SetText(home_ids::kStatusText, StatusTextId());
        ShowHomeWithoutKeyboard();
    }
    lastChange_ = 0;
    if (accessRefused_ && !accessRefusalShown_)
        SetTimer(timers::kAccessRefusedNotice, 0);
    accessRefusalShown_ = accessRefused_;
}

int KeyboardDlg::StatusTextId() const
{
    if (keyboardPresent_)
        return 60;
    if (configStatus_ != ProductConfigStatus::Read)
        return unreadable_texts::kConfigStatus;
    return accessRefused_ ? 62 : 61;
}

void KeyboardDlg::ShowKeyboardPage()
{
    SwitchDevice();
    MTabCtrl* tabs = TabControl();
    if (tabs)
        tabs->SetVisible(true);
    const int landing = LandingTab();
    const std::vector<PageTab> pageTabs = pages_.Tabs();
    if (landing >= 0)
        SetHeader(pageTabs[static_cast<size_t>(landing)].headerText, pageTabs[static_cast<size_t>(landing)].headerIcon);
    if (tabs)
        tabs->SetSelectItem(landing);
    SetHeaderControlsVisible(true);
}

void KeyboardDlg::ShowHomeWithoutKeyboard()
{
    if (MTabCtrl* tabs = TabControl()) {
        tabs->SetSelectItem(0);
        tabs->SetVisible(false);
    }
    SetHeaderControlsVisible(false);
    SetHeader(0, Text());
}

void KeyboardDlg::SetText(int id, int textId)
{
    if (MControl* control = FindControl(id))
        control->SetText(textId ? texts_.LoadText(textId) : Text());
}

void KeyboardDlg::SetTooltip(int id, int textId)
{
    if (MControl* control = FindControl(id))
        control->SetTooltip(texts_.LoadText(textId));
}

void KeyboardDlg::SetHeader(int textId, const Text& icon)
{
    SetText(frame_ids::kHeaderTitle, textId);
    if (auto* picture = FindControl<MPicture>(frame_ids::kHeaderIcon))
        picture->SetImage(icon);
}

void KeyboardDlg::SetHeaderControlsVisible(bool visible)
{
    for (int id : {frame_ids::kHeaderTitle, frame_ids::kHeaderIcon}) {
        if (MControl* control = FindControl(id))
            control->SetVisible(visible);
    }
}

void KeyboardDlg::SwitchDevice()
{
    CDeviceCtrl* selector = DeviceSelector();
    const int32_t type = selector ? selector->GetCurDeviceType() : 0;
    if (type == 0 || type == selection_.DeviceType())
        return;
    ProfileDatabase& database = context_.profiles;
    database.CloseDatabase();
    selection_.SetDevicePosition(-1);
    std::optional<KeyboardEntry> match;
    {
        std::lock_guard guard(modelLock_);
        for (size_t i = 0; i < keyboards_.size() && !match; ++i) {
            if (keyboards_[i].deviceType == type) {
                match = keyboards_[i];
                selection_.Update([&](SelectionState& s) {
                    s.keyboardIndex = static_cast<int32_t>(i);
                    s.layoutName = match->layoutFile;
                });
            }
        }
    }
    if (match) {
        // Noted first: a page built meanwhile reads it (PageBuilt).
        {
            std::lock_guard guard(modelLock_);
            capabilitiesLayout_ = selection_.LayoutName();
        }
        LoadSelectedLayoutCapabilities(selection_, LightingSliders());
        if (!database.OpenForModel(GetUserDataFolder(), kProfileModelName)) {
            Trace("profiles", "the profile database of %s cannot be opened", TextToUtf8(kProfileModelName).c_str());
            NoteStoreFailure();
        }
        selection_.SetDevicePosition(devices_.FindDevice(match->vendorId, match->productId));
    }
    {
        std::lock_guard guard(modelLock_);
        picturesLayout_ = std::pair{LayoutName(), selection_.Layout().functionFlags};
    }
    LoadLayoutKeys(LayoutPath(GetModuleFolder(), LayoutName()), selection_.Layout().functionFlags,
                   BuiltPictures(std::nullopt));
    if (MTabCtrl* tabs = TabControl()) {
        const bool legacy = !IsFramedDeviceType(type);
        const std::vector<PageTab> pageTabs = pages_.Tabs();
        for (size_t index = 0; index < pageTabs.size(); ++index) {
            if (pageTabs[index].legacyKeyboardsOnly)
                tabs->SetItemVisible(static_cast<int>(index), legacy);
        }
    }
    selection_.Update([](SelectionState& s) {
        s.lightProfile = 1;
        s.fnLayer = 0;
        s.selectedKey = 0;
    });
    QueueTask(tasks::kDeviceReady);
    // A settings page built later starts with this status.
    if (pages_.IsPageBuilt(settings_ids::kPageItem)) {
        if (auto* firmware = FindControl<UpgradeButton>(settings_ids::kFirmwareUpdateButton))
            firmware->SetUpgradeStatus(0);
    }
    SetTimer(timers::kFirmwareCheck, 3000);
    selection_.SetDeviceType(type);
    pages_.KeyboardSwitched();
}

LayoutPictures KeyboardDlg::BuiltPictures(std::optional<int> pageItem) const
{
    // A page not built yet gets the layout when it is (PageBuilt).
    const auto picture = [&](int item, int id) -> KeyboardCtrl* {
        const bool wanted = pageItem ? *pageItem == item : pages_.IsPageBuilt(item);
        return wanted ? FindControl<KeyboardCtrl>(id) : nullptr;
    };
    return LayoutPictures{picture(key_page_ids::kPageItem, key_page_ids::kPicture),
                          picture(lighting_ids::kPageItem, lighting_ids::kPicture),
                          picture(settings_ids::kPageItem, settings_ids::kKeyboardPicture)};
}

LightSliders KeyboardDlg::LightingSliders() const
{
    if (!pages_.IsPageBuilt(lighting_ids::kPageItem))
        return LightSliders{};
    return LightSliders{FindControl<MSlider>(lighting_ids::kBrightnessSlider),
                        FindControl<MSlider>(lighting_ids::kSpeedSlider)};
}

void KeyboardDlg::PageBuilt(int pageItem)
{
    // What the keyboard switches did to the pictures and sliders of the
    // pages built then.
    std::optional<std::pair<Text, int32_t>> pictures;
    Text capabilities;
    {
        std::lock_guard guard(modelLock_);
        pictures = picturesLayout_;
        capabilities = capabilitiesLayout_;
    }
    if (pageItem == lighting_ids::kPageItem && !capabilities.empty()) {
        LayoutDefinition unused;
        LoadLayoutCapabilities(LayoutPath(GetModuleFolder(), capabilities), unused, LightingSliders());
    }
    if (pictures)
        LoadLayoutKeys(LayoutPath(GetModuleFolder(), pictures->first), pictures->second, BuiltPictures(pageItem));
}

int KeyboardDlg::LandingTab() const
{
    // The first page after home that the selected keyboard offers.
    const bool legacy = !IsFramedDeviceType(selection_.DeviceType());
    const std::vector<PageTab> pageTabs = pages_.Tabs();
    for (size_t index = 1; index < pageTabs.size(); ++index) {
        if (legacy || !pageTabs[index].legacyKeyboardsOnly)
            return static_cast<int>(index);
    }
    return -1;
}

void KeyboardDlg::DeviceChosen()
{
    MTabCtrl* tabs = TabControl();
    if (tabs)
        tabs->SetVisible(true);
    SetHeaderControlsVisible(true);
    if (tabs)
        tabs->SetSelectItem(LandingTab());
    CDeviceCtrl* selector = DeviceSelector();
    const int32_t type = selector ? selector->GetCurDeviceType() : 0;
    if (type == 0 || type == selection_.DeviceType())
        return;
    QueueTask(tasks::kSwitchDevice);
}

void KeyboardDlg::PageSwitch(int tabIndex)
{
    MTabCtrl* tabs = TabControl();
    if (!tabs)
        return;
    const int chosen = tabs->GetItemID(tabIndex);
    const int left = tabs->GetItemID(currentPage_);
    if (tabIndex == 0) {
        tabs->SetVisible(false);
        SetHeaderControlsVisible(false);
    }
    SetHeaderFor(chosen);
    currentPage_ = tabIndex;
    pages_.PageSwitched(left, chosen);
}

void KeyboardDlg::SetHeaderFor(int pageItem)
{
    if (const std::optional<PageTab> tab = pages_.FindTab(pageItem))
        SetHeader(tab->headerText, tab->headerIcon);
}

void KeyboardDlg::RefreshTexts()
{
    MTabCtrl* tabs = TabControl();
    const std::optional<PageTab> shown = tabs ? pages_.FindTab(tabs->GetItemID(tabs->GetSelectItem())) : std::nullopt;
    SetText(frame_ids::kHeaderTitle, shown ? shown->headerText : 0);
    if (MControl* close = FindControl(frame_ids::kCloseButton))
        close->SetTooltip(close_.CloseButtonTooltip());
    SetTooltip(frame_ids::kMinimiseButton, 3);
    SetTooltip(frame_ids::kWebsiteButton, 5);
    if (tabs) {
        for (int index = 0; index < tabs->GetItemCount(); ++index) {
            const std::optional<PageTab> tab = pages_.FindTab(tabs->GetItemID(index));
            tabs->SetItemText(index, tab ? texts_.LoadText(tab->text) : Text());
        }
    }
    SetText(home_ids::kStatusText, StatusTextId());
    SetConfigNotice();
    tray_.RefreshTexts();
    pages_.RefreshTexts();
    qtTexts_.Apply(context_.languageId);
}

void KeyboardDlg::ShowProfileInTray()
{
    Text name;
    const int32_t profile = selection_.CurrentProfile();
    if (profile > 0 && context_.profiles.GetProfileName(profile, name))
        tray_.SetDetail(DisplayProfileName(name, context_.languageId, texts_.LoadText(65)));
    else
        tray_.SetDetail({});
}
