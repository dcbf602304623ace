#pragma once

#include "pagekit/PageModule.h"

// Control ids of the window frame, the header and the tab bar.
namespace frame_ids {
inline constexpr int kBackground = 30;
inline constexpr int kEdgeLeft = 31;
inline constexpr int kEdgeTop = 32;
inline constexpr int kEdgeRight = 33;
inline constexpr int kEdgeBottom = 34;
inline constexpr int kHeaderLeft = 35;
inline constexpr int kHeaderRight = 36;
inline constexpr int kLogo = 37;
inline constexpr int kTitle = 38;
inline constexpr int kHeaderTitle = 39;
inline constexpr int kHeaderIcon = 40;
inline constexpr int kCloseButton = 41;
inline constexpr int kMinimiseButton = 42;
// A header id whose clicks are taken as handled with nothing to do.
inline constexpr int kInertId = 43;
inline constexpr int kWebsiteButton = 44;
inline constexpr int kStoreButton = 45;
inline constexpr int kTabControl = kTabBarId;
} // namespace frame_ids
