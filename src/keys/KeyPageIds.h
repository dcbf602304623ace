#pragma once

// Control ids and commands of the key page, shared by the page, its layout
// and the tests. The profile list and its buttons on the same page are the
// profile page's (profiles/ProfileIds.h).
namespace key_page_ids {
inline constexpr int kPageContainer = 48;
inline constexpr int kPicture = 64;
inline constexpr int kFunctionPicker = 66;

// Commands of the key menu, carried by its window message.
inline constexpr int kMenuRestoreDefault = 606;
inline constexpr int kMenuAssignMacro = 608;
inline constexpr int kMenuAssignShortcut = 609;
inline constexpr int kMenuDisableKey = 611;
inline constexpr int kMenuLaunchProgram = 612;
inline constexpr int kMenuOpenWebPage = 613;
inline constexpr int kMenuPasteText = 614;
inline constexpr int kMenuSwitchProfile = 615;
} // namespace key_page_ids
