#pragma once

#include <cstdint>

// Control ids of the macro page, shared by the page, its layout and tests.
namespace macro_ids {
inline constexpr int kPageItem = 2; // its item in the tab bar
inline constexpr int kPageContainer = 50;

inline constexpr int kListFrame = 83;
inline constexpr int kListCaption = 84;
inline constexpr int kMacroList = 85;
// The event panel: created, never placed, no command.
inline constexpr int kEventCaption = 86;
inline constexpr int kEventKind = 87;
inline constexpr int kEventPress = 88;
inline constexpr int kEventRelease = 89;
inline constexpr int kEventPressRelease = 90;
inline constexpr int kEventKey = 91;
inline constexpr int kEventNumber = 92;
inline constexpr int kEventButton = 93;
inline constexpr int kEventInsert = 94;

inline constexpr int kNewMacro = 95;
inline constexpr int kDeleteMacro = 96;
inline constexpr int kCopyMacro = 97;
inline constexpr int kImportMacro = 98;
inline constexpr int kExportMacro = 99;
inline constexpr int kRenameMacro = 100;
inline constexpr int kPlayTimes = 101;
inline constexpr int kPlayCaption = 102;
inline constexpr int kRecordedGapsRadio = 103;
inline constexpr int kNoGapsRadio = 104;
inline constexpr int kFixedGapRadio = 105;
inline constexpr int kFixedGap = 106;
inline constexpr int kFixedGapUnit = 107;
inline constexpr int kStartRecording = 108;
inline constexpr int kStopRecording = 109;
inline constexpr int kStepsFrame = 110;
inline constexpr int kStepsCaption = 111;
inline constexpr int kInsertPause = 112; // created, never placed, no command
inline constexpr int kStepUp = 113;
inline constexpr int kStepDown = 114;
inline constexpr int kDeleteStep = 115;
inline constexpr int kStepsHeader = 116;
inline constexpr int kKeyColumn = 117;
inline constexpr int kActionColumn = 118;
inline constexpr int kDelayColumn = 119;
inline constexpr int kStepList = 120;
inline constexpr int kSaveSteps = 121; // created, never placed
// What a running recording listens to, beside the start/stop button.
inline constexpr int kRecordingNote = 140;

// Controls enabled exactly while a macro is selected.
inline constexpr int kEditorControls[] = {87, 88, 89, 90, 91, 92, 93, 94, 96, 97, 99, 100, 101,
                                          103, 104, 105, 108, 109, 112, 113, 114, 115, 120, 121};
// Controls a recording locks, beside the tab bar.
inline constexpr int kLockedWhileRecording[] = {85, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98,
                                                99, 100, 101, 103, 104, 105, 112, 113, 114, 115, 120, 121};

// The popup menu of the macro list and its one command.
inline constexpr int kCopyCommand = 610;
} // namespace macro_ids

// Texts of the page.
namespace macro_texts {
inline constexpr int kImport = 26;
inline constexpr int kExport = 27;
inline constexpr int kCopy = 31;
inline constexpr int kCopyMenu = 32;
inline constexpr int kRename = 33;
inline constexpr int kListCaption = 300;
inline constexpr int kEventCaption = 301;
inline constexpr int kEventKeyboard = 302;
inline constexpr int kEventMouse = 303;
inline constexpr int kPress = 304;
inline constexpr int kRelease = 305;
inline constexpr int kPressRelease = 306;
inline constexpr int kLeftButton = 307;
inline constexpr int kRightButton = 308;
inline constexpr int kMiddleButton = 309;
inline constexpr int kInsert = 310;
inline constexpr int kNew = 311;
inline constexpr int kDelete = 312;
inline constexpr int kPlayTimes = 316;
inline constexpr int kDelayRecorded = 317;
inline constexpr int kDelayNone = 318;
inline constexpr int kDelayFixed = 319;
inline constexpr int kMilliseconds = 320;
inline constexpr int kStart = 321;
inline constexpr int kStop = 322;
inline constexpr int kStepsCaption = 323;
inline constexpr int kInsertPause = 325;
inline constexpr int kMoveUp = 326;
inline constexpr int kMoveDown = 327;
inline constexpr int kSave = 329;
inline constexpr int kEmptyName = 330;
inline constexpr int kDefaultName = 331;
inline constexpr int kKeyColumn = 335;
inline constexpr int kActionColumn = 336;
inline constexpr int kDelayColumn = 337;
inline constexpr int kMacroFull = 369;
inline constexpr int kMacroFullTitle = 370;
inline constexpr int kRecordingGrabbed = 390;
inline constexpr int kRecordingFocusOnly = 391;
inline constexpr int kRecordingSawNoKey = 392;
inline constexpr int kSelectToExport = 540;
inline constexpr int kExportTitle = 541;
inline constexpr int kForbiddenName = 621;
} // namespace macro_texts
