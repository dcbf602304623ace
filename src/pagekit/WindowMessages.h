#pragma once

#include <cstdint>

// Window messages of the program's own (the tray icon's is kWmTrayNotify).
// Several of them are accepted from outside the program too, so their
// numbers are fixed.
namespace messages {
inline constexpr uint32_t kKeyFunctionRequest = 0x0444;
inline constexpr uint32_t kKeyboardHookEvent = 0x0676;
inline constexpr uint32_t kExitRequest = 0x069B;
inline constexpr uint32_t kKeyMenu = 0x0721;
inline constexpr uint32_t kProfileMenu = 0x0722;
inline constexpr uint32_t kMacroMenu = 0x0723;
inline constexpr uint32_t kTextRefresh = 0x07E6;
} // namespace messages
