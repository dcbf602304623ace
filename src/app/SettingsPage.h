#pragma once

#include "pagekit/PageModule.h"

#include <cstdint>
#include <functional>

struct AppContext;

// The settings page: the interface language, starting with the desktop, the
// settings reset (which also puts the keyboard back to its factory settings,
// task 10, run here), the software and firmware update buttons, and the
// button that resets the current profile's keys (the profile page's
// operation). The operations are public so that other callers than the
// controls reach the same behaviour.
class SettingsPage final : public PageModule {
public:
    // A question: message and caption text ids, style 0 or 4; returns 2 for
    // the second button or a box closed without an answer.
    using Prompt = std::function<int(int messageText, int captionText, int32_t style)>;

    SettingsPage(PageContext& context, AppContext& app);

    std::string Name() const override { return "settings"; }
    std::optional<PageTab> Tab() const override;
    void DeclareRoutes(RouteTable& routes) override;
    void RegisterTasks(TaskTable& tasks) override;
    void Build() override;
    void Place(int width, int height) override;
    void RefreshTexts() override;

    // Replaces the message boxes (tests answer them).
    void SetPrompt(Prompt prompt) { prompt_ = std::move(prompt); }

    // The language becomes the interface language, is stored, and every text
    // of the window follows.
    void SelectLanguage(int32_t languageId);
    void SetAutostart(bool enabled);
    // Asks, then resets the stored settings, the language, the autostart and,
    // with a keyboard selected, the profile store and the keyboard.
    void ResetSettings();
    // The worker task: the keyboard back to its factory settings, then the
    // pages refill what it cleared.
    void FactoryReset();
    void SoftwareUpdateButton();
    void FirmwareUpdateButton();

private:
    int Ask(int messageText, int captionText, int32_t style);
    void RefreshWindowTexts();

    AppContext& app_;
    Prompt prompt_;
};
