#pragma once

// Control ids of the settings page.
namespace settings_ids {
inline constexpr int kPageItem = 5; // its item in the tab bar
inline constexpr int kPage = 51;
inline constexpr int kPanel = 122;
inline constexpr int kLanguageTitle = 123;
inline constexpr int kLanguageSelector = 124;
inline constexpr int kAutostartBox = 125;
// Resets the current profile's keys, as the profile page's own button does.
inline constexpr int kResetKeysButton = 126;
inline constexpr int kSettingsResetButton = 127;
inline constexpr int kSoftwareUpdateButton = 128;
inline constexpr int kFirmwareUpdateButton = 129;
// The third keyboard picture; it carries the layout's light colour only.
inline constexpr int kKeyboardPicture = 130;
} // namespace settings_ids
