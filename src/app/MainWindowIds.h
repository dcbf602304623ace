#pragma once

#include <cstdint>

// Control ids of the main window and the numbers the controller routes by.
namespace ids {
inline constexpr int kCloseButton = 41;
inline constexpr int kMinimiseButton = 42;
inline constexpr int kWebsiteButton = 44;
inline constexpr int kStoreButton = 45;
inline constexpr int kTabControl = 46;
inline constexpr int kHeaderTitle = 39;
inline constexpr int kHeaderIcon = 40;
inline constexpr int kStatusText = 52;
inline constexpr int kDeviceSelector = 53;
inline constexpr int kLanguageSelector = 124;
inline constexpr int kAutostartBox = 125;
inline constexpr int kResetKeysButton = 126;
inline constexpr int kSettingsResetButton = 127;
inline constexpr int kSoftwareUpdateButton = 128;
inline constexpr int kFirmwareUpdateButton = 129;
} // namespace ids

// Item ids of the tab bar.
namespace pages {
inline constexpr int kHome = 0;
inline constexpr int kKeys = 1;
inline constexpr int kMacros = 2;
inline constexpr int kLighting = 3;
inline constexpr int kSettings = 5;
} // namespace pages

// The worker's task numbers.
namespace tasks {
inline constexpr int kArrivalRefresh = 2;
inline constexpr int kRemovalRefresh = 3;
inline constexpr int kSwitchDevice = 4;
inline constexpr int kDeviceReady = 5;
inline constexpr int kUploadKeyMap = 6;
inline constexpr int kSendLightMode = 7;
inline constexpr int kFactoryReset = 10;
inline constexpr int kSoftwareCheck = 11;
inline constexpr int kFirmwareCheck = 12;
inline constexpr int kSoftwareDownload = 13;
inline constexpr int kFirmwareDownload = 14;
} // namespace tasks

// Window messages of the program's own (the tray icon's is kWmTrayNotify).
namespace messages {
inline constexpr uint32_t kKeyFunctionRequest = 0x0444;
inline constexpr uint32_t kKeyboardHookEvent = 0x0676;
inline constexpr uint32_t kExitRequest = 0x069B;
inline constexpr uint32_t kKeyMenu = 0x0721;
inline constexpr uint32_t kProfileMenu = 0x0722;
inline constexpr uint32_t kMacroMenu = 0x0723;
inline constexpr uint32_t kTextRefresh = 0x07E6;
} // namespace messages

// Timers of the main window.
namespace timers {
inline constexpr int kSoftwareCheck = 200;
inline constexpr int kFirmwareCheck = 300;
// Shows how to let the user open a keyboard that refused access; a timer so
// that the worker, which finds the refusal, never waits on the message box.
inline constexpr int kAccessRefusedNotice = 400;
} // namespace timers
