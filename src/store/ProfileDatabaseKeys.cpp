/*
 * Reads and writes key assignments in t_key_macro_data and the PC-side action rows in
 * t_key_otherdata that they point to by a one-byte id. The helpers in the anonymous namespace run
 * one statement each on a connection whose lock the caller already holds. The public methods take
 * the lock and combine them in a transaction, so a delete and its insert, or an id choice and its
 * write, stand or fall together.
 */
#include "store/ProfileDatabase.h"

#include "store/StatementSteps.h"

namespace {

// Columns by position from SELECT *: the order must match the t_key_macro_data columns, key_id
// first and macro_desc at index 10.
KeyAction ReadKeyAction(const SQLiteStatement& row)
{
    KeyAction action;
    action.key_id = row.ColumnInt(0);
    action.profile = row.ColumnInt(1);
    action.fn_layer = row.ColumnInt(2);
    action.key_code = row.ColumnInt(3);
    action.layout_value = row.ColumnInt(4);
    action.layout_desc = row.ColumnTextValue(5);
    action.macro_type = row.ColumnInt(6);
    action.macro_value = row.ColumnInt(7);
    action.macro_value2 = row.ColumnInt(8);
    action.macro_value3 = row.ColumnInt(9);
    action.macro_desc = row.ColumnTextValue(10);
    return action;
}


// Removes the key's row on its layer, matched by profile, fn_layer and key_code; callers test the
// step result with StepSucceeded.
int DeleteKeyRow(SQLiteDB& db, const KeyAction& action)
{
    return StepOnce(db, "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, action.profile);
            s.BindInt(2, action.fn_layer);
            s.BindInt(3, action.key_code);
        });
}

// key_id is left out of the insert; the callers take the new row's id from LastInsertId.
int InsertKeyRow(SQLiteDB& db, const KeyAction& action)
{
    const std::string layoutDesc = TextToUtf8(action.layout_desc);
    const std::string macroDesc = TextToUtf8(action.macro_desc);
    return StepOnce(db,
        "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, "
        "macro_type, macro_value, macro_value2, macro_value3, macro_desc) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        [&](SQLiteStatement& s) {
            s.BindInt(1, action.profile);
            s.BindInt(2, action.fn_layer);
            s.BindInt(3, action.key_code);
            s.BindInt(4, action.layout_value);
            s.BindText(5, layoutDesc);
            s.BindInt(6, action.macro_type);
            s.BindInt(7, action.macro_value);
            s.BindInt(8, action.macro_value2);
            s.BindInt(9, action.macro_value3);
            s.BindText(10, macroDesc);
        });
}

// The id of a row with exactly this action that fits the byte, else 0.
int FindOtherData(SQLiteDB& db, const Text& description, const Text& parameter, int type)
{
    const std::string desc = TextToUtf8(description);
    const std::string param = TextToUtf8(parameter);
    int id = 0;
    // ORDER BY makes the lowest matching id win among duplicates; rows whose id lies outside the
    // byte range are never matched.
    ReadFirstRow(db,
        "SELECT macro_value FROM t_key_otherdata WHERE macro_desc = ? AND param = ? AND type = ? "
        "AND macro_value BETWEEN ? AND ? ORDER BY macro_value",
        [&](SQLiteStatement& s) {
            s.BindText(1, desc);
            s.BindText(2, param);
            s.BindInt(3, type);
            s.BindInt(4, kFirstOtherDataId);
            s.BindInt(5, kLastOtherDataId);
        },
        [&](const SQLiteStatement& row) { id = row.ColumnInt(0); });
    return id;
}

// The lowest id of the byte that has no row (kIdsWithoutRow) or that no key
// assignment of any profile or layer refers to (kIdsNotReferred); 0 when
// every one is taken.
constexpr const char* kIdsWithoutRow =
    "WITH RECURSIVE ids(n) AS (SELECT ? UNION ALL SELECT n + 1 FROM ids WHERE n < ?) "
    "SELECT n FROM ids WHERE n NOT IN (SELECT macro_value FROM t_key_otherdata) ORDER BY n LIMIT 1";
// The recursive CTE lists every number from the first bound to the second, inclusive; NOT IN keeps
// those not yet used and LIMIT 1 takes the smallest. Only assignments of macro_type 8 to 11 count
// as referring.
constexpr const char* kIdsNotReferred =
    "WITH RECURSIVE ids(n) AS (SELECT ? UNION ALL SELECT n + 1 FROM ids WHERE n < ?) "
    "SELECT n FROM ids WHERE n NOT IN (SELECT macro_value FROM t_key_macro_data "
    "WHERE macro_type BETWEEN 8 AND 11) ORDER BY n LIMIT 1";

// Runs either id search with the byte range bound; stays 0 when the query yields no row.
int FirstOtherDataId(SQLiteDB& db, const char* sql)
{
    int id = 0;
    ReadFirstRow(db, sql,
        [&](SQLiteStatement& s) {
            s.BindInt(1, kFirstOtherDataId);
            s.BindInt(2, kLastOtherDataId);
        },
        [&](const SQLiteStatement& row) { id = row.ColumnInt(0); });
    return id;
}

// Writes the row with this id, replacing the one that had it.
bool StoreOtherData(SQLiteDB& db, int id, const Text& description, const Text& parameter, int type)
{
    const std::string desc = TextToUtf8(description);
    const std::string param = TextToUtf8(parameter);
    // SaveOtherKeyAction reuses an unreferred id through this replace: the stale action under that
    // id is overwritten.
    return StepSucceeded(StepOnce(db,
        "INSERT OR REPLACE INTO t_key_otherdata(macro_value, macro_desc, param, type) VALUES (?, ?, ?, ?);",
        [&](SQLiteStatement& s) {
            s.BindInt(1, id);
            s.BindText(2, desc);
            s.BindText(3, param);
            s.BindInt(4, type);
        }));
}

}

int ProfileDatabase::SaveKeyAction(const KeyAction& action)
{
    if (action.key_code == 0)
        return 0;
    // The keyboard reports a PC-side action by one byte: an id outside it
    // would start another action.
    if (IsOtherDataKind(action.macro_type) && !FitsOtherDataId(action.macro_value))
        return 0;
    std::lock_guard lock(lock_);
    // The old row goes only together with the new one being stored: a failed
    // insert must not cost the key the assignment it had.
    SQLiteAutoTransaction transaction(this);
    // A failed delete rolls back and returns 0 before any insert, leaving the old row.
    if (!StepSucceeded(DeleteKeyRow(*this, action))) {
        transaction.Rollback();
        return 0;
    }
    if (action.macro_value == 0 && action.macro_value2 == 0) {
        // Both values 0 is the key's default function: no row at all.
        CommitIf(transaction, true);
        return 0;
    }
    const int inserted = InsertKeyRow(*this, action);
    const int keyId = StepSucceeded(inserted) ? LastInsertId(*this) : 0;
    // The key id counts only when CommitIf reports success; a failed insert passes false to it.
    return CommitIf(transaction, StepSucceeded(inserted)) ? keyId : 0;
}

bool ProfileDatabase::GetKeyAction(int profile, int fnLayer, int keyCode, KeyAction& action)
{
    std::lock_guard lock(lock_);
    return ReadFirstRow(*this,
        "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, profile);
            s.BindInt(2, fnLayer);
            s.BindInt(3, keyCode);
        },
        [&](const SQLiteStatement& row) { action = ReadKeyAction(row); });
}

int ProfileDatabase::ListKeyActions(int profile, int fnLayer, std::vector<KeyAction>& list)
{
    std::lock_guard lock(lock_);
    list.clear();
    return ReadRows(*this, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, profile);
            s.BindInt(2, fnLayer);
        },
        [&](const SQLiteStatement& row) { list.push_back(ReadKeyAction(row)); });
}

int ProfileDatabase::AddKeyOtherData(const Text& description, const Text& parameter, int type)
{
    std::lock_guard lock(lock_);
    SQLiteAutoTransaction transaction(this);
    transaction.Begin();
    // An identical action already stored returns its id and writes nothing.
    int id = FindOtherData(*this, description, parameter, type);
    if (id == 0) {
        // Only ids without any row count here: unlike SaveOtherKeyAction, rows that no assignment
        // uses are never overwritten, so this returns 0 once every id has a row.
        id = FirstOtherDataId(*this, kIdsWithoutRow);
        if (id != 0 && !StoreOtherData(*this, id, description, parameter, type))
            id = 0;
    }
    // A failed write resets id to 0, which CommitIf sees as false; for example id 7 chosen but not
    // stored gives 0.
    return CommitIf(transaction, id != 0) ? id : 0;
}

OtherKeySave ProfileDatabase::SaveOtherKeyAction(const KeyAction& action, const Text& description,
    const Text& parameter)
{
    // Only PC-side kinds are accepted here, and a key code of 0 names no key; both fail before the
    // lock is taken.
    if (action.key_code == 0 || !IsOtherDataKind(action.macro_type))
        return {OtherKeySave::Failed, 0, 0};
    std::lock_guard lock(lock_);
    SQLiteAutoTransaction transaction(this);
    transaction.Begin();
    // The key's own previous action no longer counts as referred to.
    if (!StepSucceeded(DeleteKeyRow(*this, action))) {
        transaction.Rollback();
        return {OtherKeySave::Failed, 0, 0};
    }
    int id = FindOtherData(*this, description, parameter, action.macro_type);
    if (id == 0) {
        // Example: with every id below 5 referred to by other assignments and this key's
        // just-deleted one, of kind 8 to 11, at 5, the search returns 5 and its row is
        // overwritten.
        id = FirstOtherDataId(*this, kIdsNotReferred);
        if (id == 0) {
            transaction.Rollback();
            // NoFreeId keeps a full id range apart from a store failure; the rollback restores the
            // key's old row.
            return {OtherKeySave::NoFreeId, 0, 0};
        }
        if (!StoreOtherData(*this, id, description, parameter, action.macro_type)) {
            transaction.Rollback();
            return {OtherKeySave::Failed, 0, 0};
        }
    }
    // The caller's macro_value is ignored: the stored row carries the chosen id.
    KeyAction stored = action;
    stored.macro_value = id;
    const int inserted = InsertKeyRow(*this, stored);
    const int keyId = StepSucceeded(inserted) ? LastInsertId(*this) : 0;
    if (!CommitIf(transaction, keyId != 0))
        return {OtherKeySave::Failed, 0, 0};
    // Stored carries both the new key_id and the action id the key now points to.
    return {OtherKeySave::Stored, keyId, id};
}

bool ProfileDatabase::GetKeyOtherData(int id, Text& description, Text& parameter, int& type)
{
    std::lock_guard lock(lock_);
    ReadFirstRow(*this, "SELECT macro_desc, param, type FROM t_key_otherdata WHERE macro_value = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, id); },
        [&](const SQLiteStatement& row) {
            description = row.ColumnTextValue(0);
            parameter = row.ColumnTextValue(1);
            type = row.ColumnInt(2);
        });
    // True even when no row matched or the read failed; callers see a miss only by outputs left as
    // they were.
    return true;
}
