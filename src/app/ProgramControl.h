#pragma once

#include "service/KeyboardControl.h"

#include <string>

class KeyboardDlg;
class LightingPage;
class ProfilePage;

// The program's side of the outside control: reads from the models the pages
// show, and changes through the pages' own operations, so the window shows
// every change and the keyboard is reached only through the pages' worker
// tasks. UI thread only.
class ProgramControl final : public KeyboardControl {
public:
    explicit ProgramControl(KeyboardDlg& window);

    ControlState State() override;
    ControlResult SetCurrentProfile(int32_t id) override;
    ControlResult SetLightMode(int32_t mode) override;
    ControlResult SetBrightness(int32_t value) override;
    ControlResult SetSpeed(int32_t value) override;
    ControlResult ExportProfile(int32_t id, const std::string& path) override;
    ControlResult ImportProfile(const std::string& path, int32_t& id) override;
    void Show() override;
    ControlResult ApplicationFocused(const std::string& applicationId) override;

private:
    bool Connected() const;
    bool HasProfile(int32_t id);
    ProfilePage* Profiles() const;
    LightingPage* Lighting() const;
    ControlResult SetLightValue(bool brightness, int32_t value);

    KeyboardDlg& window_;
};
