#pragma once

// Control ids of the lighting page, shared by its layout, the page and the
// tests.
namespace lighting_ids {
inline constexpr int kPage = 49;     // the page's container
inline constexpr int kPageItem = 3;  // its item in the tab bar
inline constexpr int kModeFrame = 67;
inline constexpr int kModeList = 68;
inline constexpr int kPicture = 69;
inline constexpr int kControlsFrame = 70;
inline constexpr int kBrightnessLabel = 71;
inline constexpr int kBrightnessSlider = 72;
inline constexpr int kSpeedLabel = 73;
inline constexpr int kSpeedSlider = 74;
inline constexpr int kCustomSlotList = 75;
inline constexpr int kApplyButton = 76;
inline constexpr int kMusicStyleLabel = 77;
inline constexpr int kMusicStyleList = 78;
inline constexpr int kGainLabel = 79;
inline constexpr int kGainSlider = 80;
inline constexpr int kIntervalLabel = 81;
inline constexpr int kIntervalList = 82;
} // namespace lighting_ids

// Texts of the page.
namespace lighting_texts {
inline constexpr int kBrightness = 82;
inline constexpr int kSpeed = 83;
inline constexpr int kCustomSlot = 86; // followed by " 1", " 2", " 3"
inline constexpr int kApply = 87;
inline constexpr int kFinishEditing = 88;
inline constexpr int kMusicStyle = 100;
inline constexpr int kRhythm = 101;
inline constexpr int kSpectrum = 102;
inline constexpr int kGain = 103;
inline constexpr int kInterval = 104;
} // namespace lighting_texts
