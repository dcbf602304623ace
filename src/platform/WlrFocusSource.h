#pragma once

#include "platform/FocusSource.h"

// The focused application on wlroots compositors (sway and others), from the
// foreign toplevel protocol they offer to task bars: each toplevel's app id
// and whether it is activated. Uses its own connection to the display named
// by WAYLAND_DISPLAY (or WAYLAND_SOCKET), separate from the toolkit's.
// nullptr, with a trace line saying why, when the session is not Wayland or
// the compositor does not offer the protocol.
FocusSourcePtr CreateWlrFocusSource();
