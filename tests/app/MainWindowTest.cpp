#include "app/AppContext.h"
#include "app/KeyboardDlg.h"
#include "device/EmulatedHidTransport.h"
#include "device/EmulatorPresets.h"
#include "device/HidDeviceManager.h"
#include "platform/Autostart.h"
#include "platform/Folders.h"
#include "platform/IniSettingsStore.h"
#include "platform/Shell.h"
#include "ui/CCheckButton.h"
#include "ui/CDeviceCtrl.h"
#include "ui/MComboBox.h"
#include "ui/MTabCtrl.h"
#include "ui/Manager.h"
#include "ui/UiCall.h"

#include "support/TempFolder.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class NoShell : public Shell {
public:
    bool OpenAddress(const Text&) override { return true; }
    bool StartProgram(const Text&) override { return true; }
};

// The real main window, with the shipped configuration, against emulated
// keyboards.
class MainWindow : public testing::Test {
protected:
    MainWindow()
        : settings_(folder_ / "settings.ini"),
          autostart_(folder_ / "autostart", "/opt/orva87/orva87"),
          context_{settings_, autostart_, shell_, 1033},
          keyboards_(std::make_shared<EmulatedHidTransport>()),
          devices_(keyboards_)
    {
        std::filesystem::create_directories(TextToUtf8(GetUserDataFolder()) + "db");
        Manager::Instance().SetSkinFolder(GetModuleFolder() + u"skins/" + Manager::Instance().GetTheme() + u"/");
        settings_.ReadSettingInt(u"exit_mode");
        for (auto setup : PresetKeyboards("both")) {
            setup.plugged = false;
            keyboards_->AddKeyboard(setup);
        }
    }

    ~MainWindow() override
    {
        if (window_)
            window_->DestroyDialog();
    }

    void Start(const std::vector<std::string>& attached, int32_t language = 1033)
    {
        context_.languageId = language;
        for (const std::string& name : attached)
            keyboards_->Plug(name);
        window_ = std::make_unique<KeyboardDlg>(context_, devices_);
        ASSERT_TRUE(window_->Create(nullptr, u"ORVA 87", 0, 0, 1200, 720));
        window_->ShowWindow(kSwShow);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(WaitServingUiCalls([&] { return window_->IsWorkerIdle(); }, 5000));
    }

    MControl* Control(int id) { return window_->FindControl(id); }
    MTabCtrl* Tabs() { return window_->FindControl<MTabCtrl>(46); }
    Text TextOf(int id) { return window_->Texts().LoadText(id); }

    void SaveScreenshot(const std::string& name)
    {
        const char* folder = std::getenv("ORVA_TEST_ARTIFACTS");
        const std::string path = std::string(folder ? folder : ".") + "/main-" + name + ".png";
        UiCall([&] { EXPECT_TRUE(window_->GetWidget()->grab().save(QString::fromStdString(path))); });
    }

    TempFolder folder_;
    IniSettingsStore settings_;
    XdgAutostart autostart_;
    NoShell shell_;
    AppContext context_;
    std::shared_ptr<EmulatedHidTransport> keyboards_;
    HidDeviceManager devices_;
    std::unique_ptr<KeyboardDlg> window_;
};

TEST_F(MainWindow, HeaderAndSelectorAreCentredAtTheDefaultWidth)
{
    Start({});
    const MRect title = Control(38)->GetRect();
    EXPECT_EQ(title.left, 450);
    EXPECT_EQ(title.right, 750);
    const MRect selector = Control(53)->GetRect();
    EXPECT_EQ(selector.left, 425);
    EXPECT_EQ(selector.right, 775);
    EXPECT_EQ(Control(41)->GetRect().left, 1140);
}

TEST_F(MainWindow, SettingsTabStaysAtTheFootAtEveryHeight)
{
    Start({"legacy"});
    for (int height : {720, 600, 900}) {
        window_->MoveWindow(0, 0, 1200, height);
        ASSERT_EQ(window_->GetClientHeight(), height);
        MTabItemInfo info;
        ASSERT_TRUE(Tabs()->GetItemInfo(4, info));
        ASSERT_EQ(info.id, 5);
        const int bottom = Tabs()->GetRect().top + info.rect.bottom;
        EXPECT_EQ(height - bottom, 46) << "height " << height;
        EXPECT_EQ(Control(47)->GetRect().bottom, height - 1);
    }
}

TEST_F(MainWindow, SettingsPageOffersNoKeyReset)
{
    Start({});
    const MRect reset = Control(126)->GetRect();
    EXPECT_EQ(reset.Width(), 0);
    EXPECT_NE(Control(127)->GetRect().Width(), 0);
}

TEST_F(MainWindow, FirstStartShowsWhatIsAttached)
{
    struct Case {
        std::vector<std::string> attached;
        int status;
        bool tabsShown;
        int page;
    };
    const Case cases[] = {
        {{}, 61, false, 0},
        {{"legacy"}, 60, true, 1},
        {{"framed"}, 60, true, 3},
    };
    for (const Case& c : cases) {
        Start(c.attached);
        EXPECT_EQ(Control(52)->GetText(), TextOf(c.status));
        EXPECT_EQ(Tabs()->IsVisible(), c.tabsShown);
        EXPECT_EQ(Tabs()->GetSelectItem(), c.page);
        const auto cards = window_->FindControl<CDeviceCtrl>(53)->GetDevices();
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_EQ(cards[0].connected, c.attached == std::vector<std::string>{"legacy"});
        window_->DestroyDialog();
        window_.reset();
        for (const std::string& name : c.attached)
            keyboards_->Unplug(name);
    }
}

TEST_F(MainWindow, SettingsPageChangesLanguageAndAutostart)
{
    Start({"legacy"});
    Tabs()->PerformClickItem(4);
    EXPECT_EQ(Control(39)->GetText(), TextOf(56));

    auto* autostart = window_->FindControl<CCheckButton>(125);
    autostart->PerformClick();
    EXPECT_TRUE(autostart_.IsAutostartEnabled());
    autostart->PerformClick();
    EXPECT_FALSE(autostart_.IsAutostartEnabled());

    const Text english = Control(39)->GetText();
    auto* languages = window_->FindControl<MComboBox>(124);
    ASSERT_EQ(languages->GetCurData(), 1033);
    languages->PerformChoose(0);
    EXPECT_EQ(window_->Context().languageId, 2052);
    EXPECT_EQ(settings_.ReadLanguageSetting(), 2052);
    EXPECT_NE(Control(39)->GetText(), english);
    EXPECT_EQ(Control(39)->GetText(), TextOf(56));
}

TEST_F(MainWindow, Screenshots)
{
    for (int32_t language : {1033, 2052}) {
        const std::string suffix = language == 1033 ? "en" : "zh";
        Start({}, language);
        SaveScreenshot("home-no-keyboard-" + suffix);
        window_->DestroyDialog();
        window_.reset();

        Start({"legacy"}, language);
        Tabs()->PerformClickItem(0);
        SaveScreenshot("home-legacy-" + suffix);
        window_->FindControl<CDeviceCtrl>(53)->PerformChoose(0);
        Tabs()->PerformClickItem(4);
        SaveScreenshot("settings-" + suffix);
        window_->DestroyDialog();
        window_.reset();
        keyboards_->Unplug("legacy");

        Start({"framed"}, language);
        Tabs()->PerformClickItem(0);
        SaveScreenshot("home-framed-" + suffix);
        window_->DestroyDialog();
        window_.reset();
        keyboards_->Unplug("framed");
    }
}

} // namespace
