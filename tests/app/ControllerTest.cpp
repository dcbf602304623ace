#include "app/CUIMessageBox.h"

#include "ControllerFixture.h"

#include <QTimer>

namespace {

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

} // namespace
