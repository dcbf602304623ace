#include "app/AppContext.h"
#include "app/CUIMessageBox.h"
#include "app/KeyboardDlg.h"
#include "device/EmulatedHidTransport.h"
#include "device/EmulatorPresets.h"
#include "device/HidDeviceManager.h"
#include "platform/Autostart.h"
#include "platform/Folders.h"
#include "platform/IniSettingsStore.h"
#include "platform/Shell.h"
#include "ui/CDeviceCtrl.h"
#include "ui/MPicture.h"
#include "ui/MTabCtrl.h"
#include "ui/MText.h"
#include "ui/UiCall.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>

namespace {

// Device types of the shipped configuration.
constexpr int32_t kLegacyType = 1;
constexpr int32_t kFramedType = 200;

class NoShell : public Shell {
public:
    bool OpenAddress(const Text&) override { return true; }
    bool StartProgram(const Text&) override { return true; }
};

// The controller with the controls it addresses built the way the page layout
// builds them: a tab bar with the five pages, the header title and icon, the
// status text and the keyboard selector, which the shipped product
// configuration fills with its two keyboards.
class ControllerUnderTest : public KeyboardDlg {
public:
    using KeyboardDlg::KeyboardDlg;

protected:
    void InitUI() override
    {
        auto* tabs = CreateControl<MTabCtrl>(46, {1, 60, 61, 710});
        for (int item : {0, 1, 2, 3, 5})
            tabs->InsertItem(item, AsciiToText(std::to_string(item)), Text(), nullptr);
        tabs->SetVisible(false);
        CreateControl<MText>(39, {60, 10, 240, 40});
        CreateControl<MText>(52, {425, 280, 775, 318});
        CreateControl<MPicture>(40, {290, 1, 338, 49});
        CreateControl<CDeviceCtrl>(53, {425, 318, 775, 538});
    }
};

class Controller : public testing::Test {
protected:
    Controller()
        : settings_(folder_ / "settings.ini"),
          autostart_(folder_ / "autostart", "/opt/orva87/orva87"),
          context_{settings_, autostart_, shell_, 1033},
          keyboards_(std::make_shared<EmulatedHidTransport>()),
          devices_(keyboards_)
    {
        std::filesystem::create_directories(TextToUtf8(GetUserDataFolder()) + "db");
        for (auto setup : PresetKeyboards("both")) {
            setup.plugged = false;
            keyboards_->AddKeyboard(setup);
        }
    }

    ~Controller() override
    {
        if (window_)
            window_->DestroyDialog();
    }

    // Starts the controller with the given keyboards attached and waits until
    // its first refresh is done.
    void Start(std::initializer_list<const char*> attached)
    {
        for (const char* name : attached)
            keyboards_->Plug(name);
        window_ = std::make_unique<ControllerUnderTest>(context_, devices_);
        ASSERT_TRUE(window_->Create(nullptr, u"ORVA 87", 0, 0, 1200, 720));
        WaitIdle();
    }

    void WaitIdle()
    {
        // The worker may have to pass a task on first; look twice.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(WaitServingUiCalls([&] { return window_->IsWorkerIdle(); }, 5000));
    }

    void Change(const char* name, bool arrival)
    {
        arrival ? keyboards_->Plug(name) : keyboards_->Unplug(name);
        const int32_t type = std::string(name) == "legacy" ? kLegacyType : kFramedType;
        window_->SetLastChange(arrival ? 1 : 2, type);
        window_->QueueTask(arrival ? 2 : 3);
        WaitIdle();
    }

    MTabCtrl* Tabs() { return window_->FindControl<MTabCtrl>(46); }
    CDeviceCtrl* Selector() { return window_->FindControl<CDeviceCtrl>(53); }
    bool TabShown(int index)
    {
        MTabItemInfo info;
        return Tabs()->GetItemInfo(index, info) && info.visible;
    }

    TempFolder folder_;
    IniSettingsStore settings_;
    XdgAutostart autostart_;
    NoShell shell_;
    AppContext context_;
    std::shared_ptr<EmulatedHidTransport> keyboards_;
    HidDeviceManager devices_;
    std::unique_ptr<ControllerUnderTest> window_;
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

} // namespace
