#pragma once

// Control ids of the profile list and its buttons on the key page, shared by
// the page, its layout and the tests.
namespace profile_ids {
inline constexpr int kAddButton = 56;
inline constexpr int kDeleteButton = 57;
inline constexpr int kRenameButton = 58;
inline constexpr int kResetKeysButton = 59;
inline constexpr int kImportButton = 60;
inline constexpr int kExportButton = 61;
inline constexpr int kListFrame = 62;
inline constexpr int kList = 63;
// Height of the applications area below the list (FocusFollowIds.h).
inline constexpr int kAppAreaHeight = 300;
// Commands of the profile menu, carried by its window message.
inline constexpr int kMenuDelete = 605;
inline constexpr int kMenuRename = 606;
inline constexpr int kMenuImport = 607;
inline constexpr int kMenuExport = 608;
} // namespace profile_ids
