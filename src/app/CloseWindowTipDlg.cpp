/*
 * Builds and runs the close-behaviour prompt. InitUI lays out a title, two radio buttons sharing
 * the exit_mode group and an apply button; OnInitDialog checks the choice that matches the stored
 * setting; OnMessage writes "1" or "2" only on the apply click and closes the dialog.
 * ShowClosePrompt and ApplyOpenPrompt run their work through UiCall: the first creates and shows
 * the prompt modally, the second drives an open one found by its title.
 */
#include "app/CloseWindowTipDlg.h"

#include "app/ExitMode.h"
#include "pagekit/TextCatalogue.h"
#include "platform/SettingsStore.h"
#include "ui/CRadioButton.h"
#include "ui/MButton.h"
#include "ui/MText.h"
#include "ui/UiCall.h"

namespace {

constexpr int kTitleText = 11;
constexpr int kHideChoiceText = 171;
constexpr int kExitChoiceText = 170;
constexpr int kApplyText = 22;

} // namespace

CloseWindowTipDlg::CloseWindowTipDlg(SettingsStore& settings, const TextCatalogue& texts)
    : settings_(settings), texts_(texts)
{
}

void CloseWindowTipDlg::InitUI()
{
    const int w = GetClientWidth();
    const int h = GetClientHeight();
    auto* title = CreateControl<MText>(kTitleId, {w / 2 - 130, 5, w / 2 + 130, 35}, texts_.LoadText(kTitleText));
    title->SetFontSize(16);
    title->SetAlignment(MControlFont::kAlignCenter);
    title->SetVAlignment(MControlFont::kVAlignCenter);

    MRect choice{30, 60, 355, 90};
    // Each radio button sits 35 pixels below the one before: hide at top 60, exit at 95.
    for (const auto& [id, text] : {std::pair{kHideChoiceId, kHideChoiceText}, std::pair{kExitChoiceId, kExitChoiceText}}) {
        auto* radio = CreateControl<CRadioButton>(id, choice, texts_.LoadText(text));
        radio->SetImage(u"btn_radiobox.png", 8);
        radio->SetGroupName(kExitModeSetting);
        choice.top += 35;
        choice.bottom += 35;
    }
    // Hide starts checked; OnInitDialog then checks exit when the stored mode is end.
    FindControl<CRadioButton>(kHideChoiceId)->SetCheck(1);

    auto* apply = CreateControl<MButton>(kApplyId, {w - 120, h - 50, w - 20, h - 20}, texts_.LoadText(kApplyText));
    apply->SetImage(u"btn_apply.png", 4);
}

bool CloseWindowTipDlg::ApplyOpenPrompt(int choice)
{
    return UiCall([&] {
        auto* prompt = dynamic_cast<CloseWindowTipDlg*>(MWindow::FindByTitle(kWindowTitle));
        if (!prompt || (choice != 1 && choice != 2))
            return false;
        // Clicking the radio button and then apply runs the same OnMessage path as the mouse, so
        // the setting is written and the dialog closes.
        prompt->FindControl(choice == 1 ? kHideChoiceId : kExitChoiceId)->PerformClick();
        prompt->FindControl(kApplyId)->PerformClick();
        return true;
    });
}

bool CloseWindowTipDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    SetTopMost(true);
    const bool ends = settings_.ReadSettingInt(kExitModeSetting) == kExitModeEnd;
    FindControl<CRadioButton>(ends ? kExitChoiceId : kHideChoiceId)->SetCheck(1);
    return true;
}

LResult CloseWindowTipDlg::OnMessage(int id, int code, WParam, LParam)
{
    if (code != kNotifyClick)
        return 0;
    if (id == kApplyId) {
        const bool hide = FindControl<CRadioButton>(kHideChoiceId)->GetCheck() != 0;
        settings_.WriteSettingString(kExitModeSetting, hide ? u"1" : u"2");
        DoOK();
    }
    // Every click is reported as handled, including clicks that are not on apply.
    return 1;
}

void ShowClosePrompt(MWindow* parent, SettingsStore& settings, const TextCatalogue& texts)
{
    UiCall([&] {
        CloseWindowTipDlg prompt(settings, texts);
        if (!prompt.Create(parent, CloseWindowTipDlg::kWindowTitle, 0, 0, 360, 200))
            return;
        prompt.CenterWindow();
        prompt.ShowModal();
        prompt.DestroyDialog();
    });
}
