#pragma once

#include "base/Text.h"

#include <QObject>

#include <cstdint>

class MWindow;

// A key event of the PC keyboard as the recorder receives it, carried by the
// window message of the grab: the message is 256 (key down), 257 (key up),
// 260 or 261 (the same with Alt held) and lParam points to this record,
// valid for the length of the call.
struct KeyHookEvent {
    int32_t virtualKey = 0; // 0 for a key without a virtual-key code
    uint32_t xKeycode = 0;
    bool autoRepeat = false;
    // The desktop's name of the key in the current layout.
    Text desktopName;
};

namespace key_messages {
inline constexpr uint32_t kKeyDown = 256;
inline constexpr uint32_t kKeyUp = 257;
inline constexpr uint32_t kSysKeyDown = 260;
inline constexpr uint32_t kSysKeyUp = 261;
} // namespace key_messages

// While recording, the main window takes the keyboard: on X11 it grabs it,
// so that no other program receives a key, and an application event filter
// turns every key event into a KeyHookEvent sent to the window as a window
// message. When the window's handler returns non-zero the event is
// swallowed. Where the window system refuses the grab (a Wayland session,
// a window not on screen), keys still arrive while the window has the focus.
// UI thread only.
class KeyboardGrab : public QObject {
public:
    KeyboardGrab(MWindow& window, uint32_t message);
    ~KeyboardGrab() override;

    // Starts listening; true when the window system grabbed the keyboard for
    // the window, false when only the keys typed into the window arrive.
    bool Start();
    void Stop();
    bool IsActive() const { return active_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MWindow& window_;
    uint32_t message_;
    bool active_ = false;
    bool onX11_;
};
