/*
 * Holds the page-independent rules of macros: unique default and copy names, name checks, the
 * play-count range and the step limit. It also converts between the editor's MacroStepEntry list
 * and stored MacroRecord rows. SaveMacroSteps and CopyMacro write to the ProfileDatabase, deleting
 * or adding whole sets of records.
 */
#include "macros/MacroModel.h"

#include "base/Numbers.h"
#include "store/RecordNames.h"
#include "store/DisplayName.h"
#include "store/ProfileDatabase.h"

#include <algorithm>

Text DefaultMacroName(TextView base, std::span<const Text> shownNames)
{
    return MakeUniqueName(base, shownNames);
}

Text CopyMacroName(TextView storedName, std::span<const Text> shownNames)
{
    // The " -" suffix goes before the number search, so for stored name "Macro 1" with "Macro 1 -
    // 1" already shown the copy is named "Macro 1 - 2".
    return MakeUniqueName(Text(storedName) + u" -", shownNames);
}

Text MacroDisplayName(TextView stored, int32_t languageId, TextView baseText)
{
    return DisplayMacroName(stored, languageId, baseText);
}

MacroNameCheck CheckMacroName(TextView name)
{
    // The forbidden-word check runs before the empty check, so a name that is both reports
    // Forbidden.
    if (ContainsForbiddenWord(name))
        return MacroNameCheck::Forbidden;
    if (name.empty())
        return MacroNameCheck::Empty;
    return MacroNameCheck::Accepted;
}

int32_t ClampPlayTimes(TextView fieldText)
{
    // Non-numeric text reads 0, so "abc" and "0" both give 1; anything over 99 gives 99.
    return std::clamp(DecimalToInt(fieldText), macro_rules::kMinPlayTimes, macro_rules::kMaxPlayTimes);
}

int32_t CountedSteps(std::span<const MacroStepEntry> steps)
{
    // Every step type counts except kStepUncounted, so kStepOther steps from files count toward
    // the limit too.
    return static_cast<int32_t>(
        std::count_if(steps.begin(), steps.end(), [](const MacroStepEntry& s) { return s.type != kStepUncounted; }));
}

std::vector<MacroStepEntry> StepsFromRecords(std::span<const MacroRecord> records)
{
    std::vector<MacroStepEntry> steps;
    steps.reserve(records.size());
    for (const MacroRecord& r : records)
        steps.push_back(MacroStepEntry{r.desc, r.type, r.value, r.delay_time});
    return steps;
}

std::vector<MacroRecord> RecordsFromSteps(int32_t macroId, std::span<const MacroStepEntry> steps)
{
    std::vector<MacroRecord> records;
    records.reserve(steps.size());
    int32_t index = 0;
    for (const MacroStepEntry& s : steps) {
        MacroRecord r;
        r.macro_id = macroId;
        // Indices are renumbered from 0 in list order, whatever the steps held before.
        r.record_index = index++;
        r.desc = s.text;
        r.type = s.type;
        r.value = s.value;
        r.delay_time = s.delay;
        records.push_back(std::move(r));
    }
    return records;
}

void SaveMacroSteps(ProfileDatabase& db, int32_t macroId, std::span<const MacroStepEntry> steps)
{
    if (macroId < 1)
        return;
    // All old records go first, so the stored steps are exactly the given list afterwards; for an
    // empty list nothing is added back.
    db.DeleteMacroRecords(macroId);
    if (!steps.empty())
        db.AddMacroRecords(RecordsFromSteps(macroId, steps));
}

int32_t CopyMacro(ProfileDatabase& db, int32_t sourceId, const Text& newName)
{
    MacroInfo source;
    if (sourceId < 1 || !db.GetMacro(sourceId, source))
        return 0;
    // Copying the whole MacroInfo keeps play times and delay settings; only the name is replaced.
    MacroInfo copy = source;
    copy.name = newName;
    const int32_t newId = db.AddMacroFull(copy);
    if (newId == 0)
        return 0;
    std::vector<MacroRecord> records;
    db.ListMacroRecords(sourceId, records);
    // The records keep their record_index and only move to the new macro's id.
    for (MacroRecord& r : records)
        r.macro_id = newId;
    if (!records.empty())
        db.AddMacroRecords(records);
    return newId;
}
