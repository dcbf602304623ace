/*
 * Keeps macros in t_macro_data and their steps in t_macrorecord, and removes key assignments in
 * t_key_macro_data that point at a deleted macro. Public methods take lock_ and use the shared
 * insert and bind helpers in the anonymous namespace, so single and batch step inserts bind the
 * same six columns. Steps are listed in record_index order, and readers map SELECT * columns by
 * position. A macro is deleted inside one transaction whose commit depends on removing its key
 * assignments.
 */
#include "store/ProfileDatabase.h"

#include "store/StatementSteps.h"

namespace {

// Shared by AddMacro and AddMacroFull through InsertMacro. macro_id is left for the table to
// assign.
constexpr const char* kInsertMacro =
    "INSERT INTO t_macro_data(play_times, delay_type, delay_time, link_count, name) VALUES (?, ?, ?, ?, ?);";
constexpr const char* kInsertMacroRecord =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) VALUES (?, ?, ?, ?, ?, ?);";
// Also used by CountMacroRecords, which reads each step's type from column 2.
constexpr const char* kListMacroRecords =
    "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC";
// Step type 1 is not counted as a step of its own.
constexpr int kUncountedRecordType = 1;
// The macro_type of a key assignment whose macro_value is a macro id. DeleteMacro removes those
// rows.
constexpr int kMacroKeyType = 3;

// Columns in table order: id, play_times, delay_type, delay_time, link_count, name. This differs
// from MacroInfo's member order, so the indexes must follow the schema.
MacroInfo ReadMacro(const SQLiteStatement& row)
{
    MacroInfo info;
    info.macro_id = row.ColumnInt(0);
    info.play_times = row.ColumnInt(1);
    info.delay_type = row.ColumnInt(2);
    info.delay_time = row.ColumnInt(3);
    info.link_count = row.ColumnInt(4);
    info.name = row.ColumnTextValue(5);
    return info;
}

// Also positional: desc is column 4, value column 5 and delay_time column 6.
MacroRecord ReadMacroRecord(const SQLiteStatement& row)
{
    MacroRecord record;
    record.record_id = row.ColumnInt(0);
    record.macro_id = row.ColumnInt(1);
    record.type = row.ColumnInt(2);
    record.record_index = row.ColumnInt(3);
    record.desc = row.ColumnTextValue(4);
    record.value = row.ColumnInt(5);
    record.delay_time = row.ColumnInt(6);
    return record;
}

// desc receives the bound UTF-8 text and must outlive the step.
void BindMacroRecord(SQLiteStatement& s, const MacroRecord& record, std::string& desc)
{
    desc = TextToUtf8(record.desc);
    s.BindInt(1, record.macro_id);
    s.BindInt(2, record.type);
    s.BindInt(3, record.record_index);
    s.BindText(4, desc);
    s.BindInt(5, record.value);
    s.BindInt(6, record.delay_time);
}

// Callers hold lock_. Returns the new macro_id, or 0 when StepSucceededOrOk rejects the step's
// result.
int InsertMacro(SQLiteDB& db, const MacroInfo& info)
{
    const std::string name = TextToUtf8(info.name);
    const int result = StepOnce(db, kInsertMacro, [&](SQLiteStatement& s) {
        s.BindInt(1, info.play_times);
        s.BindInt(2, info.delay_type);
        s.BindInt(3, info.delay_time);
        s.BindInt(4, info.link_count);
        s.BindText(5, name);
    });
    return StepSucceededOrOk(result) ? LastInsertId(db) : 0;
}

}

int ProfileDatabase::AddMacro(const Text& name)
{
    // A new macro plays once with delay_type 1; link_count and delay_time stay 0.
    MacroInfo info;
    info.name = name;
    info.play_times = 1;
    info.delay_type = 1;
    // The lock covers only the insert; filling info touches no shared state.
    std::lock_guard lock(lock_);
    return InsertMacro(*this, info);
}

int ProfileDatabase::AddMacroFull(const MacroInfo& info)
{
    std::lock_guard lock(lock_);
    return InsertMacro(*this, info);
}

bool ProfileDatabase::RenameMacro(int macroId, const Text& name)
{
    std::lock_guard lock(lock_);
    const std::string utf8 = TextToUtf8(name);
    return StepSucceeded(StepOnce(*this, "UPDATE t_macro_data SET name = ? WHERE macro_id = ?",
        [&](SQLiteStatement& s) {
            s.BindText(1, utf8);
            s.BindInt(2, macroId);
        }));
}

bool ProfileDatabase::UpdateMacroSettings(const MacroInfo& info)
{
    std::lock_guard lock(lock_);
    // Only the three playback columns change; name and link_count are left as they are.
    return StepSucceeded(StepOnce(*this,
        "UPDATE t_macro_data SET play_times = ?, delay_type = ?, delay_time = ? WHERE macro_id = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, info.play_times);
            s.BindInt(2, info.delay_type);
            s.BindInt(3, info.delay_time);
            s.BindInt(4, info.macro_id);
        }));
}

bool ProfileDatabase::DeleteMacro(int macroId)
{
    std::lock_guard lock(lock_);
    // All or nothing: a macro half deleted would leave keys bound to a macro
    // that no longer exists while the page still lists it.
    SQLiteAutoTransaction transaction(this);
    const auto bindId = [&](SQLiteStatement& s) { s.BindInt(1, macroId); };
    // Without the macro row there is nothing more to do, and the rollback leaves every table as it
    // was.
    if (!StepSucceeded(StepOnce(*this, "DELETE FROM t_macro_data WHERE macro_id = ?", bindId))) {
        transaction.Rollback();
        return false;
    }
    // Steps left behind harm nothing: macro ids are never reused.
    StepOnce(*this, "DELETE FROM t_macrorecord WHERE macro_id = ?", bindId);
    // Removes key assignments of kind 3 whose value is this macro id, in every profile.
    const int keysDeleted = StepOnce(*this, "DELETE FROM t_key_macro_data WHERE macro_type = ? and macro_value = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, kMacroKeyType);
            s.BindInt(2, macroId);
        });
    // The outcome rests on the key-assignment delete; the result of the step delete is ignored.
    return CommitIf(transaction, StepSucceeded(keysDeleted));
}

bool ProfileDatabase::GetMacroPlayTimes(int macroId, int& playTimes)
{
    std::lock_guard lock(lock_);
    return ReadFirstRow(*this, "SELECT play_times FROM t_macro_data WHERE macro_id = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, macroId); },
        [&](const SQLiteStatement& row) { playTimes = row.ColumnInt(0); });
}

bool ProfileDatabase::GetMacro(int macroId, MacroInfo& info)
{
    std::lock_guard lock(lock_);
    return ReadFirstRow(*this, "SELECT * FROM t_macro_data WHERE macro_id = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, macroId); },
        [&](const SQLiteStatement& row) { info = ReadMacro(row); });
}

int ProfileDatabase::ListMacros(std::vector<MacroInfo>& list)
{
    std::lock_guard lock(lock_);
    list.clear();
    return ReadRows(*this, "SELECT * FROM t_macro_data", NoParameters,
        [&](const SQLiteStatement& row) { list.push_back(ReadMacro(row)); });
}

int ProfileDatabase::AddMacroRecord(const MacroRecord& record)
{
    std::lock_guard lock(lock_);
    // Declared outside the lambda so the bound bytes are still alive when the step runs.
    std::string desc;
    const int result = StepOnce(*this, kInsertMacroRecord,
        [&](SQLiteStatement& s) { BindMacroRecord(s, record, desc); });
    return StepSucceededOrOk(result) ? LastInsertId(*this) : 0;
}

void ProfileDatabase::AddMacroRecords(const std::vector<MacroRecord>& records)
{
    std::lock_guard lock(lock_);
    // One buffer serves the whole batch: each bind overwrites it with that record's text. Nothing
    // is returned, so failed inserts go unreported.
    std::string desc;
    InsertEachInTransaction(*this, kInsertMacroRecord, records,
        [&](SQLiteStatement& s, const MacroRecord& record) { BindMacroRecord(s, record, desc); });
}

bool ProfileDatabase::DeleteMacroRecords(int macroId)
{
    std::lock_guard lock(lock_);
    return StepSucceeded(StepOnce(*this, "DELETE FROM t_macrorecord WHERE macro_id = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, macroId); }));
}

int ProfileDatabase::ListMacroRecords(int macroId, std::vector<MacroRecord>& list)
{
    std::lock_guard lock(lock_);
    list.clear();
    // Ordered by record_index, not by record_id.
    return ReadRows(*this, kListMacroRecords, [&](SQLiteStatement& s) { s.BindInt(1, macroId); },
        [&](const SQLiteStatement& row) { list.push_back(ReadMacroRecord(row)); });
}

int ProfileDatabase::CountMacroRecords(int macroId)
{
    std::lock_guard lock(lock_);
    int counted = 0;
    // Reads every step and skips those of type 1 instead of running count(*). Example: types 3, 1,
    // 3, 1 give 2.
    ReadRows(*this, kListMacroRecords, [&](SQLiteStatement& s) { s.BindInt(1, macroId); },
        [&](const SQLiteStatement& row) {
            if (row.ColumnInt(2) != kUncountedRecordType)
                ++counted;
        });
    return counted;
}
