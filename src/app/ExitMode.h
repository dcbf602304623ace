#pragma once

#include <cstdint>

// The stored close behaviour: what the main window's close button does.
inline constexpr char16_t kExitModeSetting[] = u"exit_mode";
// Not chosen yet (also a missing value or one that is not a number): ask.
inline constexpr int32_t kExitModeAsk = 0;
// Hide the window; the program stays in the tray.
inline constexpr int32_t kExitModeHide = 1;
// End the program.
inline constexpr int32_t kExitModeEnd = 2;
