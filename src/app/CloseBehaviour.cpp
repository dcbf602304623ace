/*
 * Carries out the close button's stored choice. CloseButton reads exit_mode, shows the prompt when
 * the mode is ask and rereads the value the prompt may have written, then hides or minimises the
 * window or ends the program through ExitAtOnce.
 */
#include "app/CloseBehaviour.h"

#include "pagekit/AuxiliaryWindows.h"
#include "app/CloseWindowTipDlg.h"
#include "app/ExitMode.h"
#include "pagekit/TextCatalogue.h"
#include "app/TrayIcon.h"
#include "platform/SettingsStore.h"
#include "ui/MControl.h"
#include "ui/MWindow.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTooltipHide = 171;
constexpr int kTooltipEnd = 172;

} // namespace

CloseBehaviour::CloseBehaviour(MWindow& mainWindow, SettingsStore& settings, const TextCatalogue& texts,
                               TrayIcon& tray, EndProcess endProcess)
    : mainWindow_(mainWindow), settings_(settings), texts_(texts), tray_(tray), endProcess_(std::move(endProcess))
{
}

void CloseBehaviour::CloseButton()
{
    int32_t mode = settings_.ReadSettingInt(kExitModeSetting);
    if (mode == kExitModeAsk) {
        ShowClosePrompt(&mainWindow_, settings_, texts_);
        mode = settings_.ReadSettingInt(kExitModeSetting);
    }
    if (mode == kExitModeHide) {
        // Hides only when the tray can restore the window; otherwise minimising keeps the window
        // reachable.
        mainWindow_.ShowWindow(tray_.CanRestoreWindow() ? kSwHide : kSwMinimize);
        return;
    }
    // Also a prompt closed without its apply button: the user asked to close.
    ExitAtOnce();
}

void CloseBehaviour::ChangeCloseOptions(MControl* closeButton)
{
    CloseAuxiliaryWindows();
    ShowClosePrompt(&mainWindow_, settings_, texts_);
    if (closeButton)
        closeButton->SetTooltip(CloseButtonTooltip());
}

void CloseBehaviour::ExitAtOnce()
{
    tray_.RemoveTrayIcon();
    endProcess_();
}

Text CloseBehaviour::CloseButtonTooltip() const
{
    // Any value other than kExitModeEnd, ask included, gets the hide tooltip.
    return texts_.LoadText(settings_.ReadSettingInt(kExitModeSetting) == kExitModeEnd ? kTooltipEnd : kTooltipHide);
}

void EndProcessAtOnce()
{
    // _Exit runs no atexit handlers or stream flushes, so all C streams are flushed first to keep
    // buffered output.
    std::fflush(nullptr);
    std::_Exit(0);
}
