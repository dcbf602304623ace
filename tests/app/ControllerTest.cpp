#include "app/CUIMessageBox.h"
#include "ui/UpgradeButton.h"

#include "ControllerFixture.h"

#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Records which module operation the controller called, in order. Uploads can
// be held until the test lets one go, and then look at the window.
class RecordingModules : public ControllerModules {
public:
    std::vector<std::string> Calls()
    {
        std::lock_guard guard(lock_);
        return calls_;
    }
    void Forget()
    {
        std::lock_guard guard(lock_);
        calls_.clear();
    }
    bool Called(const std::string& name)
    {
        const auto calls = Calls();
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }

    // While holding, each upload waits for one Release, then looks.
    void HoldUploads(MDialog& window, WaitDialogHolder& wait)
    {
        window_ = &window;
        wait_ = &wait;
    }
    void Release()
    {
        std::lock_guard guard(lock_);
        ++released_;
        go_.notify_all();
    }
    // What each upload saw of the window and the wait dialog: "disabled" or
    // "enabled", "+wait" when the wait dialog was open.
    std::vector<std::string> Sightings()
    {
        std::lock_guard guard(lock_);
        return sightings_;
    }

    void StartPresenceWatcher(const KeyboardEntry&) override { Record("StartPresenceWatcher"); }
    void RegisterForDeviceNotifications() override { Record("RegisterForDeviceNotifications"); }
    void StopPresenceWatchers() override { Record("StopPresenceWatchers"); }
    void FillForbiddenWords() override { Record("FillForbiddenWords"); }
    void StartAudioCapture(int32_t interval) override { Record("StartAudioCapture " + std::to_string(interval)); }
    void StopAudioCapture() override { Record("StopAudioCapture"); }
    LResult OnDeviceChange(WParam, LParam) override { return Record("OnDeviceChange"), 0; }
    void RunOtherAction(LParam action) override { Record("RunOtherAction " + std::to_string(action)); }
    LResult OnHookEvent(WParam, LParam) override { return Record("OnHookEvent"), 1; }
    LResult OnKeyMenuCommand(WParam, LParam) override { return Record("OnKeyMenuCommand"), 1; }
    LResult OnProfileMenuCommand(WParam, LParam) override { return Record("OnProfileMenuCommand"), 1; }
    LResult OnMacroMenuCommand(WParam, LParam) override { return Record("OnMacroMenuCommand"), 1; }
    LResult OnProfileMessage(int id, int, WParam, LParam) override { return Page("profile", id); }
    LResult OnKeyPageMessage(int id, int, WParam, LParam) override { return Page("keys", id); }
    LResult OnMacroMessage(int id, int, WParam, LParam) override { return Page("macros", id); }
    LResult OnLightingMessage(int id, int, WParam, LParam) override { return Page("lighting", id); }
    LResult OnCustomLightingMessage(int id, int, WParam, LParam) override { return Page("perkey", id); }
    LResult OnMusicMessage(int id, int, WParam, LParam) override { return Page("music", id); }
    void EndPerKeyEdit() override { Record("EndPerKeyEdit"); }
    void SelectLightMode() override { Record("SelectLightMode"); }
    void SelectFirstCustomSlot() override { Record("SelectFirstCustomSlot"); }
    void FillMacroList() override { Record("FillMacroList"); }
    void LoadProfileList() override { Record("LoadProfileList"); }
    void LoadLightModes() override { Record("LoadLightModes"); }
    void SendLightMode() override { Record("SendLightMode"); }
    void CheckSoftwareUpdate() override { Record("CheckSoftwareUpdate"); }
    void CheckFirmwareUpdate() override { Record("CheckFirmwareUpdate"); }
    void DownloadSoftware() override { Record("DownloadSoftware"); }
    void DownloadFirmwareTool() override { Record("DownloadFirmwareTool"); }
    void UploadKeyMap() override
    {
        Record("UploadKeyMap");
        if (!window_)
            return;
        {
            std::unique_lock guard(lock_);
            go_.wait(guard, [&] { return released_ > 0; });
            --released_;
        }
        std::string seen = window_->IsWindowEnabled() ? "enabled" : "disabled";
        if (wait_->IsOpen())
            seen += "+wait";
        std::lock_guard guard(lock_);
        sightings_.push_back(seen);
    }

private:
    void Record(const std::string& call)
    {
        std::lock_guard guard(lock_);
        calls_.push_back(call);
    }
    LResult Page(const std::string& page, int id)
    {
        Record(page + " " + std::to_string(id));
        return 1;
    }

    std::mutex lock_;
    std::condition_variable go_;
    std::vector<std::string> calls_;
    std::vector<std::string> sightings_;
    int released_ = 0;
    MDialog* window_ = nullptr;
    WaitDialogHolder* wait_ = nullptr;
};

// Constructed before the controller and destroyed after it, so the worker
// never calls a module that is gone.
struct ModulesHolder {
    RecordingModules modules;
};

// The controller with its module calls recorded.
class RecordedController : private ModulesHolder, public KeyboardDlg {
public:
    RecordedController(AppContext& context, HidDeviceManager& devices) : KeyboardDlg(context, devices)
    {
        SetModules(modules);
    }
    using ModulesHolder::modules;
};

// Device types of the shipped configuration.
constexpr int32_t kLegacyType = 1;
constexpr int32_t kFramedType = 200;

// The controller with the main window its layout builds.
class Controller : public ControllerFixture<KeyboardDlg> {
protected:
    void Change(const char* name, bool arrival)
    {
        arrival ? keyboards_->Plug(name) : keyboards_->Unplug(name);
        const int32_t type = std::string(name) == "legacy" ? kLegacyType : kFramedType;
        window_->SetLastChange(arrival ? 1 : 2, type);
        window_->QueueTask(arrival ? 2 : 3);
        WaitIdle();
    }

    bool TabShown(int index)
    {
        MTabItemInfo info;
        return Tabs()->GetItemInfo(index, info) && info.visible;
    }

};

TEST_F(Controller, StartWithoutKeyboardShowsHomeAndDropsTheUpdateCheck)
{
    Start({});
    EXPECT_FALSE(window_->KeyboardPresent());
    EXPECT_EQ(window_->CurrentDeviceType(), 0);
    EXPECT_EQ(window_->SelectedDevicePosition(), -1);
    EXPECT_FALSE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 0);
    EXPECT_EQ(window_->FindControl(52)->GetText(), window_->Texts().LoadText(61));
    EXPECT_FALSE(window_->Texts().LoadText(61).empty());
    ASSERT_EQ(window_->Keyboards().size(), 2u);
    ASSERT_EQ(Selector()->GetDevices().size(), 2u);
    for (const auto& device : Selector()->GetDevices())
        EXPECT_FALSE(device.connected);

    // Timer 200 queues the software check, which is dropped without a keyboard.
    window_->SendMessage(kWmTimer, 200, 0);
    EXPECT_FALSE(window_->IsTaskQueueEmpty());
    WaitIdle();
    EXPECT_TRUE(window_->IsWindowEnabled());
}

TEST_F(Controller, PluggingInSelectsTheKeyboardAndItsPage)
{
    Start({});
    Change("legacy", true);
    EXPECT_TRUE(window_->KeyboardPresent());
    EXPECT_EQ(window_->CurrentDeviceType(), kLegacyType);
    EXPECT_EQ(window_->SelectedDevicePosition(), 0);
    EXPECT_EQ(window_->LayoutName(), u"orva87");
    EXPECT_EQ(window_->Layout().lightModes.size(), 8u);
    EXPECT_TRUE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 1);
    EXPECT_TRUE(TabShown(1));
    EXPECT_TRUE(TabShown(2));
    EXPECT_TRUE(window_->IsWindowEnabled());
    EXPECT_EQ(window_->FindControl(52)->GetText(), window_->Texts().LoadText(60));
    EXPECT_EQ(window_->FindControl(39)->GetText(), window_->Texts().LoadText(51));
}

TEST_F(Controller, TaskDroppedWithoutKeyboardClosesTheWaitDialog)
{
    Start({});
    bool closedByTimeout = false;
    QTimer::singleShot(5000, [&] {
        closedByTimeout = true;
        window_->WaitDialog().CloseWaitDialog();
    });
    window_->QueueTask(6);
    window_->WaitDialog().ShowWaitDialog(*window_);
    EXPECT_FALSE(closedByTimeout);
    EXPECT_FALSE(window_->WaitDialog().IsOpen());
    EXPECT_TRUE(window_->IsWindowEnabled());
}

TEST_F(Controller, LanguageChangeRenewsTheWindowTexts)
{
    Start({"legacy"});
    const Text english = window_->FindControl(39)->GetText();
    window_->Context().languageId = 2052;
    window_->RefreshTexts();
    const Text chinese = window_->FindControl(39)->GetText();
    EXPECT_NE(chinese, english);
    EXPECT_EQ(chinese, window_->Texts().LoadText(51));
    MTabItemInfo info;
    ASSERT_TRUE(Tabs()->GetItemInfo(3, info));
    EXPECT_EQ(info.text, window_->Texts().LoadText(53));
}

TEST_F(Controller, FramedKeyboardOffersOnlyLightingAndSettings)
{
    Start({"framed"});
    EXPECT_EQ(window_->CurrentDeviceType(), kFramedType);
    EXPECT_EQ(Tabs()->GetSelectItem(), 3);
    EXPECT_FALSE(TabShown(1));
    EXPECT_FALSE(TabShown(2));
    EXPECT_TRUE(TabShown(3));
}

TEST_F(Controller, ChoosingTheSelectedKeyboardQueuesNothing)
{
    Start({"legacy", "framed"});
    ASSERT_EQ(window_->CurrentDeviceType(), kLegacyType);
    Selector()->PerformChoose(0);
    EXPECT_TRUE(window_->IsTaskQueueEmpty());
    EXPECT_EQ(window_->CurrentDeviceType(), kLegacyType);

    Selector()->PerformChoose(1);
    EXPECT_FALSE(window_->IsTaskQueueEmpty());
    WaitIdle();
    EXPECT_EQ(window_->CurrentDeviceType(), kFramedType);
    EXPECT_EQ(window_->SelectedDevicePosition(), devices_.FindDevice(0x1209, 0x0002));
}

TEST_F(Controller, RemovingOneOfTwoSwitchesToTheOther)
{
    Start({"legacy", "framed"});
    Tabs()->PerformClickItem(3);
    ASSERT_EQ(window_->CurrentPage(), 3);
    Change("legacy", false);
    EXPECT_TRUE(window_->KeyboardPresent());
    EXPECT_EQ(window_->CurrentDeviceType(), kFramedType);
    EXPECT_EQ(window_->SelectedDevicePosition(), 0);
    EXPECT_EQ(Tabs()->GetSelectItem(), 3);
    EXPECT_TRUE(Tabs()->IsVisible());
}

TEST_F(Controller, RemovingTheOnlyKeyboardShowsHomeAndReplugReturns)
{
    Start({"legacy"});
    Tabs()->PerformClickItem(1);
    Change("legacy", false);
    EXPECT_FALSE(window_->KeyboardPresent());
    EXPECT_FALSE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 0);
    // The selection is kept for the keyboard's return.
    EXPECT_EQ(window_->CurrentDeviceType(), kLegacyType);

    Change("legacy", true);
    EXPECT_TRUE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 1);
    EXPECT_EQ(window_->CurrentDeviceType(), kLegacyType);
}

TEST_F(Controller, SettingsResetAsksThenResetsSettingsAndTheKeyboard)
{
    Start({"legacy"});
    settings_.ReadSettingInt(u"exit_mode"); // creates the store
    settings_.WriteSettingString(u"exit_mode", u"2");
    autostart_.SetAutostart(true);

    // Cancel changes nothing.
    QTimer::singleShot(50, [] { CUIMessageBox::AnswerOpenBox(2); });
    window_->SendNotification(127, 2, 0, 0);
    EXPECT_EQ(settings_.ReadSettingInt(u"exit_mode"), 2);
    EXPECT_TRUE(autostart_.IsAutostartEnabled());

    // Confirmed: the wait dialog stays until the keyboard has been reset.
    QTimer::singleShot(50, [] { CUIMessageBox::AnswerOpenBox(1); });
    window_->SendNotification(127, 2, 0, 0);
    EXPECT_FALSE(window_->WaitDialog().IsOpen());
    EXPECT_EQ(settings_.ReadSettingInt(u"exit_mode"), 0);
    EXPECT_FALSE(autostart_.IsAutostartEnabled());
    WaitIdle();
    EXPECT_EQ(keyboards_->Keyboard("legacy")->State().factoryResets, 1);

}

TEST_F(Controller, TasksWaitTheirTurnAndRunInOrder)
{
    Start({"legacy"});
    for (int32_t task : {6, 6, 7})
        window_->QueueTask(task);
    WaitIdle();
    EXPECT_TRUE(window_->IsTaskQueueEmpty());
    EXPECT_TRUE(window_->IsWindowEnabled());
}

class ControllerRouting : public ControllerFixture<RecordedController> {
protected:
    RecordingModules& Modules() { return window_->modules; }
    void Change(const char* name)
    {
        keyboards_->Plug(name);
        window_->SetLastChange(1, 1);
        window_->QueueTask(2);
        WaitIdle();
    }
};

TEST_F(ControllerRouting, InitialisationStartsTheModulesAndTheCloseStopsThem)
{
    Start({"legacy"});
    const auto calls = Modules().Calls();
    const std::vector<std::string> init(calls.begin(), calls.begin() + 5);
    EXPECT_EQ(init, (std::vector<std::string>{"StartPresenceWatcher", "StartPresenceWatcher",
                                              "RegisterForDeviceNotifications", "FillForbiddenWords",
                                              "StartAudioCapture 33"}));
    EXPECT_FALSE(window_->GetWidget()->windowIcon().isNull());
    EXPECT_EQ(window_->MediaKeys().size(), 18u);
    EXPECT_TRUE(window_->MediaKeys().contains(166) && window_->MediaKeys().contains(183));

    // The legacy keyboard was ready: its macro and profile lists, then the
    // light modes and the light mode sent.
    const std::vector<std::string> ready(calls.begin() + 5, calls.end());
    EXPECT_EQ(ready, (std::vector<std::string>{"FillMacroList", "LoadProfileList", "LoadLightModes", "SendLightMode"}));

    Modules().Forget();
    window_->DestroyDialog();
    EXPECT_EQ(Modules().Calls(), (std::vector<std::string>{"StopAudioCapture", "StopPresenceWatchers"}));
    EXPECT_FALSE(window_->IsRunning());
}

TEST_F(ControllerRouting, EveryPageNotificationReachesItsModule)
{
    Start({});
    struct Case {
        int id;
        int code;
        const char* reaches; // empty: no module is called
    };
    const Case cases[] = {
        {56, 2, "profile"},  {61, 2, "profile"},  {63, 1, "profile"},  {63, 29, "profile"},
        {126, 2, "profile"}, {64, 5, "keys"},     {66, 1, "keys"},     {68, 1, "lighting"},
        {72, 2, "lighting"}, {74, 2, "lighting"}, {69, 2, "perkey"},   {75, 2, "perkey"},
        {76, 2, "perkey"},   {78, 2, "music"},    {80, 2, "music"},    {82, 2, "music"},
        {85, 5, "macros"},   {91, 29, "macros"},  {88, 2, "macros"},   {90, 2, "macros"},
        {95, 2, "macros"},   {100, 2, "macros"},  {103, 2, "macros"},  {105, 2, "macros"},
        {108, 2, "macros"},  {109, 2, "macros"},  {113, 2, "macros"},  {115, 2, "macros"},
        {121, 2, "macros"},  {101, 29, "macros"}, {120, 29, "macros"},
        // Rows that take clicks only, or edit ends only, and ids no row names.
        {72, 1, ""},         {76, 5, ""},         {101, 2, ""},        {120, 2, ""},
        {126, 1, ""},        {62, 2, ""},         {92, 2, ""},         {106, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.id << " code " << c.code);
        Modules().Forget();
        const LResult handled = window_->SendNotification(c.id, c.code, 0, 0);
        const std::string expected = c.reaches[0] ? std::string(c.reaches) + " " + std::to_string(c.id) : "";
        EXPECT_EQ(Modules().Calls(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
        EXPECT_EQ(handled != 0, !expected.empty());
    }
}

TEST_F(ControllerRouting, WindowMessagesReachTheirModules)
{
    Start({});
    struct Case {
        uint32_t msg;
        LParam lParam;
        const char* reaches;
        LResult result;
    };
    const Case cases[] = {
        {0x0219, 0, "OnDeviceChange", 0},         {0x0444, 18, "RunOtherAction 18", 1},
        {0x0676, 0, "OnHookEvent", 1},            {0x0721, 0, "OnKeyMenuCommand", 1},
        {0x0722, 0, "OnProfileMenuCommand", 1},   {0x0723, 0, "OnMacroMenuCommand", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reaches);
        Modules().Forget();
        EXPECT_EQ(window_->SendMessage(c.msg, 3, c.lParam), c.result);
        EXPECT_EQ(Modules().Calls(), std::vector<std::string>{c.reaches});
    }
}

TEST_F(ControllerRouting, UpdateChecksRunOnlyWithAKeyboard)
{
    Start({});
    window_->SendMessage(kWmTimer, 200, 0);
    WaitIdle();
    EXPECT_FALSE(Modules().Called("CheckSoftwareUpdate"));

    Change("legacy");
    Modules().Forget();
    window_->SendMessage(kWmTimer, 300, 0);
    WaitIdle();
    EXPECT_EQ(Modules().Calls(), std::vector<std::string>{"CheckFirmwareUpdate"});
    // Each start of the timer gives one task.
    window_->SendMessage(kWmTimer, 300, 0);
    WaitIdle();
    EXPECT_EQ(Modules().Calls().size(), 2u);
}

TEST_F(ControllerRouting, UpdateButtonsAskOrQueueTheDownload)
{
    Start({"legacy"});
    auto* software = window_->FindControl<UpgradeButton>(128);
    auto* firmware = window_->FindControl<UpgradeButton>(129);
    ASSERT_TRUE(software && firmware);
    // The keyboard switch left the firmware button without an update.
    EXPECT_EQ(firmware->GetUpgradeStatus(), 0);

    // No software update: a message box, nothing queued.
    Modules().Forget();
    QTimer::singleShot(50, [] { CUIMessageBox::AnswerOpenBox(1); });
    window_->SendNotification(128, 2, 0, 0);
    WaitIdle();
    EXPECT_FALSE(Modules().Called("DownloadSoftware"));

    software->SetUpgradeStatus(1);
    window_->SendNotification(128, 2, 0, 0);
    WaitIdle();
    EXPECT_TRUE(Modules().Called("DownloadSoftware"));

    // The firmware button asks either way; the second button declines.
    QTimer::singleShot(50, [] { CUIMessageBox::AnswerOpenBox(2); });
    window_->SendNotification(129, 2, 0, 0);
    WaitIdle();
    EXPECT_FALSE(Modules().Called("DownloadFirmwareTool"));
    QTimer::singleShot(50, [] { CUIMessageBox::AnswerOpenBox(1); });
    window_->SendNotification(129, 2, 0, 0);
    WaitIdle();
    EXPECT_TRUE(Modules().Called("DownloadFirmwareTool"));
}

TEST_F(ControllerRouting, LeavingTheLightingPageEndsThePerKeyEdit)
{
    Start({"legacy"});
    Tabs()->PerformClickItem(3);
    EXPECT_TRUE(Modules().Called("SelectLightMode"));
    Modules().Forget();
    Tabs()->PerformClickItem(3);
    EXPECT_FALSE(Modules().Called("EndPerKeyEdit"));
    Tabs()->PerformClickItem(1);
    EXPECT_TRUE(Modules().Called("EndPerKeyEdit"));
}

TEST_F(ControllerRouting, QueuedUploadsEachCloseTheWaitDialogOpenAtTheirEnd)
{
    Start({"legacy"});
    Modules().HoldUploads(*window_, window_->WaitDialog());
    window_->QueueTask(6);
    window_->QueueTask(6);
    for (int upload = 0; upload < 2; ++upload) {
        bool closedByTimeout = false;
        QTimer::singleShot(0, [&] { Modules().Release(); });
        QTimer::singleShot(5000, [&] {
            closedByTimeout = true;
            window_->WaitDialog().CloseWaitDialog();
        });
        // Returns when the worker closes it after the upload.
        window_->WaitDialog().ShowWaitDialog(*window_);
        EXPECT_FALSE(closedByTimeout);
    }
    WaitIdle();
    EXPECT_EQ(Modules().Sightings(), (std::vector<std::string>{"disabled+wait", "disabled+wait"}));
    EXPECT_TRUE(window_->IsWindowEnabled());
}

} // namespace
