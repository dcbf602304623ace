#pragma once

#include "base/Text.h"

#include <cstdint>
#include <string_view>

// The PC keyboard as the recorder sees it on Linux: X keycodes (the kernel's
// evdev code + 8, which is what Qt reports as the native scan code under X11
// and Wayland alike) and the Windows virtual-key codes that macro steps
// store. Left and right modifiers are told apart only by their keycodes, so
// the mapping goes through them and never through the key's symbol. No Qt.

// The virtual-key code of an X keycode; 0 for a key without one.
int32_t VirtualKeyFromXKeycode(uint32_t xKeycode);

// The X keycode of a key by its X key name ("Shift_L", "a", "A", "F5",
// "XF86AudioRaiseVolume"); 0 for a name not in the table. For a display
// whose keymap is unknown: the standard PC keymap.
uint32_t XKeycodeFromName(std::string_view name);

// Where a keymap other than the standard PC one is in use (a virtual
// keyboard's, as remote desktops and key injectors on Wayland bring), the
// keycode says nothing about the key and its keysym has to. The keycode of
// the standard keymap's key for the keysym (either case of a letter), or 0
// when the keycode already carries it or no key of the table does.
uint32_t StandardXKeycodeForKeysym(uint32_t xKeycode, uint32_t keysym);

// A short name of the key for the step list where the layout's own symbol
// says nothing useful ("Num 7", "Enter", "Space", "-"); empty for none.
TextView KeyNameOfXKeycode(uint32_t xKeycode);
