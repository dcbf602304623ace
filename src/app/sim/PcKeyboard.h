#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

// Key events of the PC keyboard for the automation driver's press and
// release commands, by X key name ("Shift_L", "a", "XF86AudioRaiseVolume"):
// through XTest on an X display, so that they travel the way typed keys do
// (grabs included); elsewhere as the native key events the platform would
// deliver, with the X keycode as native scan code, to the widget that has
// the keyboard.
class PcKeyboard {
public:
    PcKeyboard();
    ~PcKeyboard();
    PcKeyboard(const PcKeyboard&) = delete;
    PcKeyboard& operator=(const PcKeyboard&) = delete;

    // False, with the reason in error, for an unknown key name.
    bool Key(const std::string& name, bool down, std::string& error);
    // Whether keys travel through an X server (and so arrive a moment later).
    bool ThroughWindowSystem() const;

private:
    struct XConnection;
    std::unique_ptr<XConnection> x_;
    // Keys down, so that a second press is a repeat (offscreen).
    std::set<uint32_t> held_;
};
