#pragma once

// Control ids of the home page.
namespace home_ids {
inline constexpr int kPageItem = 0; // its item in the tab bar
inline constexpr int kPage = 47;
inline constexpr int kNoticeText = 54;
inline constexpr int kVersionText = 55;
inline constexpr int kStatusText = 52;
inline constexpr int kDeviceSelector = 53;
} // namespace home_ids
