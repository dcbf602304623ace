#pragma once

#include "base/Text.h"
#include "protocol/VirtualKeyUsage.h"

#include <cstdint>

// The fixed label of a HID keyboard usage ("A", "Enter", "L_Ctrl", "Fn"), or
// the empty text for a usage without one.
TextView UsageLabel(int32_t usage);

// A key event as a macro step stores it: the code (the generic modifiers 16,
// 17 and 18 become their left-hand codes) and the label shown in the step list.
struct RecordedKey {
    int32_t code = 0;
    Text label;
};

// desktopName is the desktop's name of the key in the current keyboard
// layout; the program's own short names replace it for the modifiers, lock
// and navigation keys that desktops name inconsistently.
RecordedKey RecordKeyLabel(int32_t virtualKey, TextView desktopName);

// The program's label of a virtual-key code, empty where the desktop's name is
// used.
TextView RecordKeyOverride(int32_t virtualKey);
