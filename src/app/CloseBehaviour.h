#pragma once

#include "base/Text.h"

#include <functional>

class MControl;
class MWindow;
class SettingsStore;
class TextCatalogue;
class TrayIcon;

// What the main window's close button does, after the stored "exit_mode":
// 0 (or missing, or not a number) asks first with the close prompt, 1 hides
// the window to the tray, 2 ends the program at once. Where the desktop shows
// no tray icon, "hide" minimises the window instead, so that it can always be
// brought back. Ending removes the tray icon and then calls endProcess, which
// must not return in the program (tests observe it instead).
class CloseBehaviour {
public:
    using EndProcess = std::function<void()>;

    CloseBehaviour(MWindow& mainWindow, SettingsStore& settings, const TextCatalogue& texts, TrayIcon& tray,
                   EndProcess endProcess);

    // The click on the close button.
    void CloseButton();
    // Tray command 200: closes the auxiliary windows, always shows the prompt,
    // then gives closeButton (if any) the tooltip of the stored choice.
    void ChangeCloseOptions(MControl* closeButton);
    // Tray command 100: removes the tray icon and ends the program at once.
    void ExitAtOnce();

    // Text 172 when the close button ends the program, text 171 otherwise.
    Text CloseButtonTooltip() const;

private:
    MWindow& mainWindow_;
    SettingsStore& settings_;
    const TextCatalogue& texts_;
    TrayIcon& tray_;
    EndProcess endProcess_;
};

// Ends the process with code 0 now, without unwinding: the worker, the device
// watchers and the databases are not shut down. The settings store and the
// databases stay consistent because every write of theirs is complete when it
// returns. Output buffers are flushed first.
[[noreturn]] void EndProcessAtOnce();
