#pragma once

#include "app/AppContext.h"
#include "app/KeyboardDlg.h"
#include "app/PageModules.h"
#include "device/EmulatedHidTransport.h"
#include "device/EmulatorPresets.h"
#include "device/HidDeviceManager.h"
#include "platform/Autostart.h"
#include "platform/Folders.h"
#include "platform/IniSettingsStore.h"
#include "platform/Shell.h"
#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"
#include "ui/CDeviceCtrl.h"
#include "ui/MTabCtrl.h"
#include "ui/Manager.h"
#include "ui/UiCall.h"

#include "support/AnswerMessageBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Opens nothing; keeps the addresses it was asked to open.
class NoShell : public Shell {
public:
    bool OpenAddress(const Text& address) override
    {
        opened.push_back(address);
        return true;
    }
    bool StartProgram(const Text&) override { return true; }

    std::vector<Text> opened;
};

// The product's pages and one more, as a new folder would add it: the only
// line a new page adds to the composition.
template <class Page>
class ControllerWith : public KeyboardDlg {
public:
    ControllerWith(AppContext& context, HidDeviceManager& devices)
        : KeyboardDlg(context, devices, [](PageModules& modules, PageContext& page, AppContext& app,
                                           HidDeviceManager& hid) {
              ComposeProductPages(modules, page, app, hid);
              modules.Add(std::make_unique<Page>(page));
          })
    {
    }
    Page& Added() { return dynamic_cast<Page&>(*Pages().All().back()); }
};

// A main window of type Window in private surroundings: its own settings
// store and autostart folder, a shell that opens nothing, the shipped
// configuration and skin, and both emulated keyboards, unplugged until a test
// attaches them.
template <typename Window>
class ControllerFixture : public testing::Test {
protected:
    ControllerFixture()
        : settings_(folder_ / "settings.ini"),
          autostart_(folder_ / "autostart", "/opt/orva87/orva87"),
          context_{settings_, autostart_, shell_, ProfileDatabase::Instance(), LightFrameDatabase::Instance(), 1033},
          keyboards_(std::make_shared<EmulatedHidTransport>()),
          devices_(keyboards_)
    {
        std::filesystem::create_directories(TextToUtf8(GetUserDataFolder()) + "db");
        Manager::Instance().SetSkinFolder(GetModuleFolder() + u"skins/" + Manager::Instance().GetTheme() + u"/");
        settings_.ReadSettingInt(u"exit_mode"); // creates the store
        for (auto setup : PresetKeyboards("both")) {
            setup.plugged = false;
            keyboards_->AddKeyboard(setup);
        }
    }

    ~ControllerFixture() override { Stop(); }

    // Starts the window with the given keyboards attached and waits until its
    // first refresh is done.
    void Start(const std::vector<std::string>& attached, int32_t language = 1033)
    {
        context_.languageId = language;
        for (const std::string& name : attached)
            keyboards_->Plug(name);
        window_ = std::make_unique<Window>(context_, devices_);
        ASSERT_TRUE(window_->Create(nullptr, u"ORVA 87", 0, 0, 1200, 720));
        window_->ShowWindow(kSwShow);
        WaitIdle();
    }

    void Stop()
    {
        if (window_)
            window_->DestroyDialog();
        window_.reset();
    }

    void WaitIdle()
    {
        // The worker may have to pass a task on first; look twice.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(WaitServingUiCalls([&] { return window_->IsWorkerIdle(); }, 5000));
    }

    MControl* Control(int id) { return window_->FindControl(id); }
    MTabCtrl* Tabs() { return window_->template FindControl<MTabCtrl>(46); }
    CDeviceCtrl* Selector() { return window_->template FindControl<CDeviceCtrl>(53); }
    Text TextOf(int id) { return window_->Texts().LoadText(id); }

    TempFolder folder_;
    IniSettingsStore settings_;
    XdgAutostart autostart_;
    NoShell shell_;
    AppContext context_;
    std::shared_ptr<EmulatedHidTransport> keyboards_;
    HidDeviceManager devices_;
    std::unique_ptr<Window> window_;
};
