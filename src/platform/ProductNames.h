#pragma once

#include "base/Text.h"

// Fixed names of the product. The product name names the single-instance
// channel, the main window's caption, the autostart entry and the tray tip; the
// brand folder word names the settings folder and the user data folder.
inline constexpr char16_t kProductName[] = u"ORVA 87";
inline constexpr char16_t kBrandFolderWord[] = u"Tovik_Q320 87Serise";
// The keyboard model whose profile store this program keeps.
inline constexpr char16_t kProfileModelName[] = u"ORVA 87_V1";
// File name of the installed program, started by the autostart entry.
inline constexpr char16_t kProgramFileName[] = u"orva87";
// The application id: the desktop entry's name, the session-bus name and the
// name and icon the desktop's notifications show.
inline constexpr char kDesktopApplicationId[] = "org.orva87.Keyboard";
