#pragma once

#include "base/Text.h"

#include <cstdint>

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
// Ids whose clicks are taken as handled with nothing to do: one of the
// header and two in the macro page's range that no control uses.
inline constexpr int kInertIds[] = {43, 94, 112};
inline constexpr int kWebsiteButton = 44;
inline constexpr int kStoreButton = 45;
inline constexpr int kTabControl = 46;
} // namespace frame_ids

// Item ids of the tab bar: the page a tab shows.
namespace pages {
inline constexpr int kHome = 0;
inline constexpr int kKeys = 1;
inline constexpr int kMacros = 2;
inline constexpr int kLighting = 3;
inline constexpr int kSettings = 5;
} // namespace pages

// One tab of the bar: its item id, caption, icon, the page container it
// shows, and what the header shows while it is open (text 0: nothing).
struct TabItem {
    int item;
    int text;
    const char16_t* icon;
    int container;
    int headerText;
    const char16_t* headerIcon;
};

// In the bar's order.
inline constexpr TabItem kTabItems[] = {
    {pages::kHome, 50, u"icon/tab_home.png", 47, 0, u""},
    {pages::kKeys, 51, u"icon/tab_customkey.png", 48, 51, u"icon/icon_keyboard.png"},
    {pages::kMacros, 52, u"icon/tab_macro.png", 50, 52, u"icon/icon_macro.png"},
    {pages::kLighting, 53, u"icon/tab_light.png", 49, 53, u"icon/icon_lightmode.png"},
    {pages::kSettings, 56, u"icon/tab_config.png", 51, 56, u"icon/icon_config.png"},
};

// The tab of an item id, or null.
constexpr const TabItem* FindTabItem(int item)
{
    for (const TabItem& tab : kTabItems) {
        if (tab.item == item)
            return &tab;
    }
    return nullptr;
}
