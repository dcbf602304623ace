#pragma once

#include "platform/FocusSource.h"

#include <string>
#include <vector>

// The focus sources this session offers, chosen at start: the X server's
// when the program runs on X11, the wlroots compositor's on Wayland. The
// desktop's D-Bus call (ApplicationFocused) reaches the following in every
// session without a source of its own.
std::vector<FocusSourcePtr> SessionFocusSources();

// The ids the program's own windows carry (application id, name, program
// file): focusing them switches nothing.
std::vector<std::string> OwnApplicationIds();
