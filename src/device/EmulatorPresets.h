#pragma once

#include "device/EmulatedKeyboard.h"

#include <string_view>
#include <vector>

// The emulated keyboards of the shipped configuration by the simulator's
// choice: "legacy" (1209:0001, legacy commands), "framed" (1209:0002, framed
// commands) or "both"; empty for any other text. The keyboards are named
// "legacy" and "framed".
std::vector<EmulatedKeyboardSetup> PresetKeyboards(std::string_view choice);
