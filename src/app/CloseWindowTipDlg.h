#pragma once

#include "ui/MDialog.h"

class SettingsStore;
class TextCatalogue;

// The close-behaviour prompt: the user chooses whether the close button hides
// the window to the tray ("exit_mode" 1) or ends the program ("exit_mode" 2).
// Only the apply button stores the choice; closing the prompt otherwise
// leaves the setting as it was.
class CloseWindowTipDlg : public MDialog {
public:
    static constexpr char16_t kWindowTitle[] = u"CloseWindowTipDlg";
    static constexpr int kTitleId = 30;
    static constexpr int kHideChoiceId = 31;
    static constexpr int kExitChoiceId = 32;
    static constexpr int kApplyId = 33;

    CloseWindowTipDlg(SettingsStore& settings, const TextCatalogue& texts);

    // Selects choice 1 (hide) or 2 (exit) in the open prompt and presses its
    // apply button, as the mouse does; false when no prompt is open or the
    // choice is neither. Any thread.
    static bool ApplyOpenPrompt(int choice);

    bool OnInitDialog() override;
    void InitUI() override;
    LResult OnMessage(int id, int code, WParam wParam, LParam lParam) override;

private:
    SettingsStore& settings_;
    const TextCatalogue& texts_;
};

// Shows the prompt modally, centred over parent, and returns when it closes.
// Safe from any thread.
void ShowClosePrompt(MWindow* parent, SettingsStore& settings, const TextCatalogue& texts);
