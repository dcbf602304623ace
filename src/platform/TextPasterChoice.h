#pragma once

#include "platform/TextPaster.h"

#include <memory>

// The paster for the desktop the program runs on: XTest on an X display; the
// RemoteDesktop portal on Wayland, or without an X display where the portal
// is on the session bus; otherwise the clipboard alone.
std::unique_ptr<TextPaster> MakeDesktopTextPaster();
