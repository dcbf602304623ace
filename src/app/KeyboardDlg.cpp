#include "app/KeyboardDlg.h"

#include "app/AppContext.h"
#include "app/AuxiliaryWindows.h"
#include "app/CUIMessageBox.h"
#include "app/InterfaceLanguage.h"
#include "app/LayoutApply.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowLayout.h"
#include "app/ProductConfigApply.h"
#include "device/HidDeviceManager.h"
#include "platform/Autostart.h"
#include "platform/Folders.h"
#include "platform/ProductNames.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/UiLanguage.h"
#include "protocol/FactoryReset.h"
#include "protocol/KeyboardCommands.h"
#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"
#include "ui/CCheckButton.h"
#include "ui/CDeviceCtrl.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MComboBox.h"
#include "ui/MPicture.h"
#include "ui/MSlider.h"
#include "ui/MTabCtrl.h"
#include "ui/Manager.h"
#include "ui/UiCall.h"
#include "ui/UpgradeButton.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// The profile database of every keyboard model this program serves.
constexpr char16_t kModelName[] = u"ORVA 87_V1";

// A keyboard that is hidden from the selector while the companion device is
// attached, and the companion device itself.
constexpr int32_t kCompanionVendor = 0x7A1C;
constexpr int32_t kCompanionProduct = 0x4076;
constexpr int32_t kSharedVendor = 0x1A2C;
constexpr int32_t kSharedProduct = 0x7FFF;

constexpr auto kWorkerPeriod = std::chrono::milliseconds(33);
constexpr int kWorkerStopWaitMs = 1000;
// Level reports of the music capture follow each other this many ms apart.
constexpr int32_t kMusicIntervalMs = 33;

// Virtual-key codes of the browser, volume, media and launch keys.
constexpr int kFirstMediaKey = 166;
constexpr int kLastMediaKey = 183;

// The tray menu's and an outside program's requests to end at once.
constexpr LParam kExitRequestCode = 610;

// Control notifications a page handles: one control id, or a range of ids,
// and the notification code it takes (any code when kAnyCode).
constexpr int kAnyCode = -1;
struct PageRoute {
    int firstId;
    int lastId;
    int code;
    LResult (ControllerModules::*handler)(int, int, WParam, LParam);
};

constexpr PageRoute kPageRoutes[] = {
    {56, 61, kNotifyClick, &ControllerModules::OnProfileMessage},
    {63, 63, kAnyCode, &ControllerModules::OnProfileMessage},
    {126, 126, kNotifyClick, &ControllerModules::OnProfileMessage},
    {64, 64, kAnyCode, &ControllerModules::OnKeyPageMessage},
    {66, 66, kAnyCode, &ControllerModules::OnKeyPageMessage},
    {68, 68, kAnyCode, &ControllerModules::OnLightingMessage},
    {72, 72, kNotifyClick, &ControllerModules::OnLightingMessage},
    {74, 74, kNotifyClick, &ControllerModules::OnLightingMessage},
    {69, 69, kAnyCode, &ControllerModules::OnCustomLightingMessage},
    {75, 76, kNotifyClick, &ControllerModules::OnCustomLightingMessage},
    {78, 78, kNotifyClick, &ControllerModules::OnMusicMessage},
    {80, 80, kNotifyClick, &ControllerModules::OnMusicMessage},
    {82, 82, kNotifyClick, &ControllerModules::OnMusicMessage},
    {85, 85, kAnyCode, &ControllerModules::OnMacroMessage},
    {91, 91, kAnyCode, &ControllerModules::OnMacroMessage},
    {88, 90, kNotifyClick, &ControllerModules::OnMacroMessage},
    {95, 100, kNotifyClick, &ControllerModules::OnMacroMessage},
    {103, 105, kNotifyClick, &ControllerModules::OnMacroMessage},
    {108, 109, kNotifyClick, &ControllerModules::OnMacroMessage},
    {113, 115, kNotifyClick, &ControllerModules::OnMacroMessage},
    {121, 121, kNotifyClick, &ControllerModules::OnMacroMessage},
    {101, 101, kNotifyEditEnd, &ControllerModules::OnMacroMessage},
    {120, 120, kNotifyEditEnd, &ControllerModules::OnMacroMessage},
};

} // namespace

CDeviceCtrl* KeyboardDef::DeviceSelector() const
{
    return window_.FindControl<CDeviceCtrl>(ids::kDeviceSelector);
}

MTabCtrl* KeyboardDef::TabControl() const
{
    return window_.FindControl<MTabCtrl>(ids::kTabControl);
}

KeyboardDlg::KeyboardDlg(AppContext& context, HidDeviceManager& devices)
    : KeyboardDef(static_cast<MDialog&>(*this)),
      context_(context),
      devices_(devices),
      texts_(GetModuleFolder(), context.languageId),
      tray_(*this, texts_),
      close_(*this, context.settings, texts_, tray_, [this] { EndProcess(); })
{
}

KeyboardDlg::~KeyboardDlg()
{
    // The worker runs this object's task body: it must be gone before any
    // member is. It may be waiting for a UI call, so keep serving them.
    RequestStop();
    while (!HasStopped())
        WaitServingUiCalls([this] { return HasStopped(); }, 100);
    JoinWorker();
    ProfileDatabase::Instance().CloseDatabase();
}

int KeyboardDlg::Run()
{
    if (!Create(nullptr, kProductName, 0, 0, 1200, 720))
        return -1;
    CenterWindow();
    return ShowModal();
}

void KeyboardDlg::QueueTask(int32_t task)
{
    tasks_.Append(task);
}

bool KeyboardDlg::IsWorkerIdle() const
{
    return tasks_.IsEmpty() && !taskRunning_.load();
}

Text KeyboardDlg::LayoutName() const
{
    std::lock_guard guard(modelLock_);
    return layoutName_;
}

void KeyboardDlg::SetLastChange(int32_t change, int32_t deviceType)
{
    lastChange_ = change;
    changedDeviceType_ = deviceType;
}

bool KeyboardDlg::OnInitDialog()
{
    MDialog::OnInitDialog();

    LightFrameDatabase::Instance().OpenLightFrames(GetModuleFolder());

    // Window initialisation. The single-instance service finds this window
    // through the entry, so no window property is needed. The input method is
    // left to Qt, which gives a frameless window none unless a text field
    // asks for one.
    tray_.AddTrayIcon(Manager::Instance().SkinPath(u"DeviceDriver.ico"));
    SetIcon(Manager::Instance().SkinPath(u"DeviceDriver.ico"));
    {
        // The worker is not running yet, so the model lock may be held across
        // these UI calls.
        std::lock_guard guard(modelLock_);
        PresenceHooks presence;
        presence.startWatcher = [this](const KeyboardEntry& entry) { modules_->StartPresenceWatcher(entry); };
        presence.registerNotifications = [this] { modules_->RegisterForDeviceNotifications(); };
        LoadProductConfig(GetModuleFolder(), devices_, DeviceSelector(),
                          SoftwareLabels{Control(38), Control(55), Control(54)}, presence, keyboards_, software_);
    }
    modules_->FillForbiddenWords();
    for (int key = kFirstMediaKey; key <= kLastMediaKey; ++key)
        mediaKeys_.insert(key);

    RefreshDevices();
    UpdateAfterRefresh();

    modules_->StartAudioCapture(kMusicIntervalMs);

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
    BuildMainWindow(*this, texts_,
                    MainWindowSetup{close_.CloseButtonTooltip(), context_.autostart.IsAutostartEnabled(),
                                    context_.languageId});
}

void KeyboardDlg::UISize()
{
    PlaceMainWindow(*this, GetClientWidth(), GetClientHeight());
}

LResult KeyboardDlg::OnWindowMessage(uint32_t msg, WParam wParam, LParam lParam)
{
    switch (msg) {
    case kWmCommand:
        if (wParam == kTrayCommandExit) {
            close_.ExitAtOnce();
            return 1;
        }
        if (wParam == kTrayCommandCloseOptions)
            close_.ChangeCloseOptions(FindControl(ids::kCloseButton));
        break;
    case kWmDeviceChange:
        return modules_->OnDeviceChange(wParam, lParam);
    case messages::kKeyFunctionRequest:
        modules_->RunOtherAction(lParam);
        return 1;
    case kWmTrayNotify:
        return tray_.OnTrayMessage(lParam);
    case messages::kKeyboardHookEvent:
        return modules_->OnHookEvent(wParam, lParam);
    case messages::kKeyMenu:
        return modules_->OnKeyMenuCommand(wParam, lParam);
    case messages::kProfileMenu:
        return modules_->OnProfileMenuCommand(wParam, lParam);
    case messages::kMacroMenu:
        return modules_->OnMacroMenuCommand(wParam, lParam);
    case messages::kExitRequest:
        if (lParam == kExitRequestCode)
            close_.ExitAtOnce();
        return 1;
    case messages::kTextRefresh:
        RefreshTexts();
        break;
    default:
        break;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

LResult KeyboardDlg::OnMessage(int id, int code, WParam wParam, LParam lParam)
{
    for (const PageRoute& route : kPageRoutes) {
        if (id >= route.firstId && id <= route.lastId)
            return route.code == kAnyCode || route.code == code ? (modules_->*route.handler)(id, code, wParam, lParam)
                                                                : 0;
    }
    const bool click = code == kNotifyClick;
    switch (id) {
    case ids::kCloseButton:
        if (!click)
            return 0;
        close_.CloseButton();
        return 1;
    case ids::kMinimiseButton:
        if (!click)
            return 0;
        OnMinimize();
        return 1;
    case 43:
    case 94:
    case 112:
        return click ? 1 : 0;
    case ids::kWebsiteButton:
        if (!click)
            return 0;
        context_.shell.OpenAddress(software_.websiteAddress);
        return 1;
    case ids::kStoreButton:
        if (!click)
            return 0;
        context_.shell.OpenAddress(software_.storeAddress);
        return 1;
    case ids::kTabControl:
        if (!click)
            return 0;
        PageSwitch(static_cast<int>(wParam));
        return 1;
    case ids::kDeviceSelector:
        if (code != kNotifySelChange)
            return 0;
        DeviceChosen();
        return 1;
    case ids::kLanguageSelector:
        if (!click)
            return 0;
        SelectLanguage();
        return 1;
    case ids::kAutostartBox:
        if (!click)
            return 0;
        if (auto* box = FindControl<CCheckButton>(ids::kAutostartBox))
            context_.autostart.SetAutostart(box->GetCheck() != 0);
        return 1;
    case ids::kSettingsResetButton:
        if (!click)
            return 0;
        SettingsReset();
        return 1;
    case ids::kSoftwareUpdateButton:
        if (!click)
            return 0;
        SoftwareUpdateButton();
        return 1;
    case ids::kFirmwareUpdateButton:
        if (!click)
            return 0;
        FirmwareUpdateButton();
        return 1;
    default:
        return 0;
    }
}

void KeyboardDlg::SoftwareUpdateButton()
{
    auto* button = FindControl<UpgradeButton>(ids::kSoftwareUpdateButton);
    if (button && button->GetUpgradeStatus() != 0) {
        QueueTask(tasks::kSoftwareDownload);
        return;
    }
    ShowMessageBox(this, texts_.LoadText(175), texts_.LoadText(156), 0, texts_);
}

void KeyboardDlg::FirmwareUpdateButton()
{
    auto* button = FindControl<UpgradeButton>(ids::kFirmwareUpdateButton);
    const bool available = button && button->GetUpgradeStatus() != 0;
    if (ShowMessageBox(this, texts_.LoadText(available ? 176 : 177), texts_.LoadText(157), 4, texts_) != kModalCancel)
        QueueTask(tasks::kFirmwareDownload);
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
        ShowMessageBox(this, texts_.LoadText(63), texts_.LoadText(62), CUIMessageBox::kStyleOneButton, texts_);
    }
}

void KeyboardDlg::StopWorker()
{
    if (!IsRunning())
        return;
    RequestStop();
    WaitServingUiCalls([this] { return HasStopped(); }, kWorkerStopWaitMs);
}

void KeyboardDlg::DestroyDialog()
{
    modules_->StopAudioCapture();
    StopWorker();
    modules_->StopPresenceWatchers();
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
    if (*task == tasks::kArrivalRefresh || *task == tasks::kRemovalRefresh) {
        RefreshDevices();
        UpdateAfterRefresh();
    }
    if (!keyboardPresent_) {
        // The page that queued the task may have opened the wait dialog; a
        // dropped task must not leave it covering the window.
        wait_.CloseWaitDialog();
        tasks_.RemoveFront();
        taskRunning_ = false;
        return;
    }
    EnableWindow(false);
    RunTask(*task);
    if (*task == tasks::kUploadKeyMap || *task == tasks::kSendLightMode || *task == tasks::kFactoryReset) {
        wait_.CloseWaitDialog();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EnableWindow(true);
    tasks_.RemoveFront();
    taskRunning_ = false;
}

void KeyboardDlg::RunTask(int32_t task)
{
    switch (task) {
    case tasks::kSwitchDevice:
        SwitchDevice();
        break;
    case tasks::kDeviceReady:
        DeviceReady();
        break;
    case tasks::kUploadKeyMap:
        modules_->UploadKeyMap();
        break;
    case tasks::kSendLightMode:
        modules_->SendLightMode();
        break;
    case tasks::kFactoryReset: {
        KeyboardCommands commands(devices_, currentDeviceType_, selectedDevicePosition_);
        RunFactoryReset(commands, FactoryResetRefill{[this] { modules_->FillMacroList(); },
                                                     [this] { modules_->LoadProfileList(); },
                                                     [this] { modules_->LoadLightModes(); }});
        break;
    }
    case tasks::kSoftwareCheck:
        modules_->CheckSoftwareUpdate();
        break;
    case tasks::kFirmwareCheck:
        modules_->CheckFirmwareUpdate();
        break;
    case tasks::kSoftwareDownload:
        modules_->DownloadSoftware();
        break;
    case tasks::kFirmwareDownload:
        modules_->DownloadFirmwareTool();
        break;
    default:
        break;
    }
}

void KeyboardDlg::DeviceReady()
{
    // The macro and profile lists exist on keyboards of the legacy protocol
    // only; the keyboard that arrived decides.
    if (!IsFramedDeviceType(changedDeviceType_)) {
        modules_->FillMacroList();
        modules_->LoadProfileList();
    }
    modules_->LoadLightModes();
    modules_->SendLightMode();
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
        SetText(ids::kStatusText, 60);
        const int32_t page = currentPage_;
        const int32_t change = lastChange_;
        if (page == 0 || change == 1) {
            ShowKeyboardPage();
        } else if (change == 2) {
            if (MTabCtrl* tabs = TabControl())
                tabs->SetSelectItem(0);
            currentDeviceType_ = 0;
            if (MTabCtrl* tabs = TabControl())
                tabs->SetVisible(false);
            SetHeaderControlsVisible(false);
            SetHeader(0, Text());
            ShowKeyboardPage();
        }
    } else {
        SetText(ids::kStatusText, StatusTextId());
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
    return accessRefused_ ? 62 : 61;
}

void KeyboardDlg::ShowKeyboardPage()
{
    SwitchDevice();
    MTabCtrl* tabs = TabControl();
    if (tabs)
        tabs->SetVisible(true);
    SetHeader(51, u"icon/icon_keyboard.png");
    if (tabs)
        tabs->SetSelectItem(IsFramedDeviceType(currentDeviceType_) ? pages::kLighting : pages::kKeys);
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
    SetText(ids::kHeaderTitle, textId);
    if (auto* picture = FindControl<MPicture>(ids::kHeaderIcon))
        picture->SetImage(icon);
}

void KeyboardDlg::SetHeaderControlsVisible(bool visible)
{
    for (int id : {ids::kHeaderTitle, ids::kHeaderIcon}) {
        if (MControl* control = FindControl(id))
            control->SetVisible(visible);
    }
}

void KeyboardDlg::SwitchDevice()
{
    CDeviceCtrl* selector = DeviceSelector();
    const int32_t type = selector ? selector->GetCurDeviceType() : 0;
    if (type == 0 || type == currentDeviceType_)
        return;
    ProfileDatabase& database = ProfileDatabase::Instance();
    database.CloseDatabase();
    selectedDevicePosition_ = -1;
    std::optional<KeyboardEntry> match;
    {
        std::lock_guard guard(modelLock_);
        for (size_t i = 0; i < keyboards_.size() && !match; ++i) {
            if (keyboards_[i].deviceType == type) {
                match = keyboards_[i];
                selectedKeyboardIndex_ = static_cast<int32_t>(i);
                layoutName_ = match->layoutFile;
            }
        }
    }
    if (match) {
        LoadSelectedLayoutCapabilities();
        database.OpenForModel(GetUserDataFolder(), kModelName);
        selectedDevicePosition_ = devices_.FindDevice(match->vendorId, match->productId);
    }
    LoadLayoutKeys(LayoutPath(GetModuleFolder(), LayoutName()), layout_.functionFlags,
                   LayoutPictures{FindControl<KeyboardCtrl>(64), FindControl<KeyboardCtrl>(69),
                                  FindControl<KeyboardCtrl>(130)});
    if (MTabCtrl* tabs = TabControl()) {
        const bool legacy = !IsFramedDeviceType(type);
        tabs->SetItemVisible(1, legacy);
        tabs->SetItemVisible(2, legacy);
    }
    lightProfile_ = 1;
    currentFnLayer_ = 0;
    selectedKey_ = 0;
    QueueTask(tasks::kDeviceReady);
    if (auto* firmware = FindControl<UpgradeButton>(ids::kFirmwareUpdateButton))
        firmware->SetUpgradeStatus(0);
    SetTimer(timers::kFirmwareCheck, 3000);
    currentDeviceType_ = type;
}

void KeyboardDlg::LoadSelectedLayoutCapabilities()
{
    LoadLayoutCapabilities(LayoutPath(GetModuleFolder(), LayoutName()), layout_,
                           LightSliders{FindControl<MSlider>(72), FindControl<MSlider>(74)});
}

void KeyboardDlg::DeviceChosen()
{
    MTabCtrl* tabs = TabControl();
    if (tabs)
        tabs->SetVisible(true);
    SetHeaderControlsVisible(true);
    if (tabs)
        tabs->SetSelectItem(IsFramedDeviceType(currentDeviceType_) ? pages::kLighting : pages::kKeys);
    CDeviceCtrl* selector = DeviceSelector();
    const int32_t type = selector ? selector->GetCurDeviceType() : 0;
    if (type == 0 || type == currentDeviceType_)
        return;
    QueueTask(tasks::kSwitchDevice);
}

void KeyboardDlg::PageSwitch(int tabIndex)
{
    MTabCtrl* tabs = TabControl();
    if (!tabs)
        return;
    const int chosen = tabs->GetItemID(tabIndex);
    if (tabs->GetItemID(currentPage_) == pages::kLighting && chosen != pages::kLighting)
        modules_->EndPerKeyEdit();
    switch (chosen) {
    case pages::kHome:
        tabs->SetVisible(false);
        SetHeaderControlsVisible(false);
        SetHeader(0, Text());
        break;
    case pages::kKeys:
        SetHeader(51, u"icon/icon_keyboard.png");
        break;
    case pages::kMacros:
        SetHeader(52, u"icon/icon_macro.png");
        break;
    case pages::kLighting:
        SetHeader(53, u"icon/icon_lightmode.png");
        modules_->SelectLightMode();
        break;
    case pages::kSettings:
        SetHeader(56, u"icon/icon_config.png");
        break;
    default:
        break;
    }
    currentPage_ = tabIndex;
}

void KeyboardDlg::SelectLanguage()
{
    auto* languages = FindControl<MComboBox>(ids::kLanguageSelector);
    if (!languages)
        return;
    context_.languageId = static_cast<int32_t>(languages->GetCurData());
    context_.settings.WriteLanguageSetting(context_.languageId);
    RefreshTexts();
}

void KeyboardDlg::RefreshTexts()
{
    static constexpr struct {
        int item;
        int text;
    } kPageTitles[] = {{0, 50}, {1, 51}, {2, 52}, {3, 53}, {4, 55}, {5, 56}};
    auto pageTitle = [](int item, bool home) {
        for (const auto& page : kPageTitles) {
            if (page.item == item)
                return item == 0 && !home ? 0 : page.text;
        }
        return 0;
    };

    MTabCtrl* tabs = TabControl();
    SetText(ids::kHeaderTitle, tabs ? pageTitle(tabs->GetItemID(tabs->GetSelectItem()), false) : 0);
    if (MControl* close = FindControl(ids::kCloseButton))
        close->SetTooltip(close_.CloseButtonTooltip());
    SetTooltip(ids::kMinimiseButton, 3);
    SetTooltip(ids::kWebsiteButton, 5);
    if (tabs) {
        for (int index = 0; index < tabs->GetItemCount(); ++index)
            tabs->SetItemText(index, texts_.LoadText(pageTitle(tabs->GetItemID(index), true)));
    }
    SetText(ids::kStatusText, StatusTextId());
    RefreshSettingsPageTexts(*this, texts_);
    tray_.RefreshTexts();
    modules_->RefreshPageTexts();
}

void KeyboardDlg::SettingsReset()
{
    if (ShowMessageBox(this, texts_.LoadText(167), texts_.LoadText(168), 4, texts_) == 2)
        return;
    context_.settings.WriteSettingString(u"exit_mode", u"0");
    const int32_t userLanguage = GetUserDefaultUiLanguage();
    context_.languageId = userLanguage;
    context_.settings.WriteLanguageSetting(userLanguage == 2052 ? 2052 : 1033);
    if (auto* languages = FindControl<MComboBox>(ids::kLanguageSelector)) {
        languages->SelectData(userLanguage);
        modules_->SelectFirstCustomSlot();
        context_.languageId = static_cast<int32_t>(languages->GetCurData());
        context_.settings.WriteLanguageSetting(context_.languageId);
    }
    RefreshTexts();
    if (auto* box = FindControl<CCheckButton>(ids::kAutostartBox))
        box->SetCheck(false);
    context_.autostart.SetAutostart(false);

    bool haveKeyboard = false;
    {
        std::lock_guard guard(modelLock_);
        haveKeyboard = selectedKeyboardIndex_ >= 0 && static_cast<size_t>(selectedKeyboardIndex_) < keyboards_.size();
    }
    if (!haveKeyboard)
        return;
    ProfileDatabase& database = ProfileDatabase::Instance();
    database.CloseDatabase();
    database.DeleteDatabaseFile(GetUserDataFolder(), kModelName);
    database.OpenForModel(GetUserDataFolder(), kModelName);
    LoadSelectedLayoutCapabilities();
    QueueTask(tasks::kFactoryReset);
    wait_.CloseWaitDialog();
    wait_.ShowWaitDialog(*this);
}
