#pragma once

// Control ids of the applications a profile follows, below the profile list
// on the key page; shared by the page, its layout and the tests.
namespace focus_ids {
inline constexpr int kAppTitle = 1601;
inline constexpr int kAppRemove = 1602;
inline constexpr int kAppList = 1603;
inline constexpr int kAppIcon = 1604;
inline constexpr int kAppChoice = 1605;   // applications with windows now
inline constexpr int kAppAddChosen = 1606;
inline constexpr int kAppEdit = 1607;     // an application id typed by hand
inline constexpr int kAppAddTyped = 1608;
inline constexpr int kFollowBox = 1609;
inline constexpr int kFollowSummary = 1610;
inline constexpr int kAppFrame = 1611;

// settings.ini: 2 when the user turned following off; anything else follows.
inline constexpr char16_t kFollowSetting[] = u"follow_focus";
inline constexpr int kFollowOff = 2;
inline constexpr int kFollowOn = 1;
} // namespace focus_ids
