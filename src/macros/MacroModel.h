#pragma once

#include "base/Text.h"
#include "store/ProfileRecords.h"

#include <cstdint>
#include <span>
#include <vector>

class ProfileDatabase;

// The rules of macros that do not depend on how the page shows them: names,
// limits, copies and how the edited steps replace the stored ones. No Qt.

namespace macro_rules {
// Steps of every type but kUncounted count toward this limit.
inline constexpr int32_t kMaxCountedSteps = 30;
inline constexpr int32_t kMinPlayTimes = 1;
inline constexpr int32_t kMaxPlayTimes = 99;
inline constexpr int32_t kDefaultFixedGap = 10;
// Recorded pauses never exceed this.
inline constexpr int32_t kMaxRecordedGap = 31000;
// Base text of default macro names.
inline constexpr int kDefaultNameText = 331;
} // namespace macro_rules

// Step types. Only pressed and released are produced by the recorder and sent
// to the keyboard; the others come from files and are kept as they are.
enum MacroStepType : int32_t {
    kStepOther = 0,
    kStepUncounted = 1,
    kStepPressed = 2,
    kStepReleased = 3,
};

// How the recorder fills the pauses.
enum MacroDelayMode : int32_t {
    kDelayRecorded = 1,
    kDelayNone = 2,
    kDelayFixed = 3,
};

// One step as the editor's step list holds it, before it is stored.
struct MacroStepEntry {
    Text text;
    int32_t type = 0;
    int32_t value = 0; // Windows virtual-key code
    int32_t delay = 0; // pause after the step, milliseconds
    bool operator==(const MacroStepEntry&) const = default;
};

// The name of a new macro: "<base> <n>" with the smallest n from 1 that no
// entry of the macro list shows (exact comparison); 1000 when all are taken.
Text DefaultMacroName(TextView base, std::span<const Text> shownNames);
// The name of a copy: the source's stored name, " - " and the smallest free
// number, by the same search.
Text CopyMacroName(TextView storedName, std::span<const Text> shownNames);

// What the macro list shows for a stored name: default names follow the
// interface language (see store/DisplayName.h); baseText is text 331.
Text MacroDisplayName(TextView stored, int32_t languageId, TextView baseText);

enum class MacroNameCheck { Accepted, Empty, Forbidden };
// A forbidden word is refused before an empty name is looked at.
MacroNameCheck CheckMacroName(TextView name);

// The play count typed into the field: the decimal value (0 for text that is
// no number), held within 1..99.
int32_t ClampPlayTimes(TextView fieldText);

// Steps of a list that count toward the limit.
int32_t CountedSteps(std::span<const MacroStepEntry> steps);

// Stored records as steps and back; record_index follows the list order.
std::vector<MacroStepEntry> StepsFromRecords(std::span<const MacroRecord> records);
std::vector<MacroRecord> RecordsFromSteps(int32_t macroId, std::span<const MacroStepEntry> steps);

// Replaces the stored steps of a macro by the given list, in one
// transaction; an empty list leaves the macro without steps. Nothing for an
// id below 1.
void SaveMacroSteps(ProfileDatabase& db, int32_t macroId, std::span<const MacroStepEntry> steps);

// Stores a copy of a macro under newName with its settings and steps (fresh
// record ids); the new id, 0 when the source does not exist or the copy could
// not be stored.
int32_t CopyMacro(ProfileDatabase& db, int32_t sourceId, const Text& newName);
