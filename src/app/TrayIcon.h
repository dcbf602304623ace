#pragma once

#include "base/Text.h"
#include "ui/Types.h"

#include <functional>
#include <memory>

class MWindow;
class QMenu;
class QSystemTrayIcon;
class TextCatalogue;

// Message of the tray icon to its window; lParam carries the mouse message.
inline constexpr uint32_t kWmTrayNotify = 0x069A;
inline constexpr LParam kTrayLeftDown = kWmLButtonDown;
inline constexpr LParam kTrayLeftDoubleClick = kWmLButtonDblClk;
inline constexpr LParam kTrayRightUp = kWmRButtonUp;

// Commands of the tray menu, posted to the window as kWmCommand (wParam).
inline constexpr WParam kTrayCommandExit = 100;
inline constexpr WParam kTrayCommandCloseOptions = 200;

// The notification-area icon of the main window, tip "ORVA 87". A left click
// or double click brings the window back; a right click opens the menu with
// the close options (command 200, text 10) and exit (command 100, text 11).
// All operations run on the UI thread.
class TrayIcon {
public:
    // trayAvailable tells whether the desktop shows tray icons now; by
    // default the desktop is asked.
    TrayIcon(MWindow& owner, const TextCatalogue& texts, std::function<bool()> trayAvailable = {});
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon with the image file (a drawn mark when it can't be
    // read). The icon counts as present from here on, also where the desktop
    // has no tray.
    void AddTrayIcon(const Text& iconFile);
    // Removes the icon if it is present.
    void RemoveTrayIcon();
    bool IsPresent() const { return present_; }

    // Whether the icon can bring a hidden window back: present and shown by
    // the desktop. Without it, hiding the window would leave no way back.
    bool CanRestoreWindow() const;

    // The mouse message of kWmTrayNotify; the icon reports its clicks here
    // itself. Result 0.
    LResult OnTrayMessage(LParam mouseMessage);

    // Takes over the texts of the current language.
    void RefreshTexts();
    // A second part of the tip after the product name (the current profile);
    // empty for the name alone.
    void SetDetail(const Text& detail);
    Text GetTip() const;

    // The menu, open or not; its actions carry the commands as data.
    QMenu* GetMenu() const { return menu_.get(); }
    // Chooses a menu command as a click on its entry does: the menu closes
    // and the command is posted to the window.
    void ChooseCommand(WParam command);

private:
    MWindow& owner_;
    const TextCatalogue& texts_;
    std::function<bool()> trayAvailable_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    bool present_ = false;
    Text detail_;
};
