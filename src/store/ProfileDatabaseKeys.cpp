#include "store/ProfileDatabase.h"

#include "store/StatementSteps.h"

namespace {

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

}

int ProfileDatabase::SaveKeyAction(const KeyAction& action)
{
    if (action.key_code == 0)
        return 0;
    std::lock_guard lock(lock_);
    // The old row goes only together with the new one being stored: a failed
    // insert must not cost the key the assignment it had.
    SQLiteAutoTransaction transaction(this);
    const int deleted = StepOnce(*this,
        "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, action.profile);
            s.BindInt(2, action.fn_layer);
            s.BindInt(3, action.key_code);
        });
    if (!StepSucceeded(deleted)) {
        transaction.Rollback();
        return 0;
    }
    if (action.macro_value == 0 && action.macro_value2 == 0) {
        // Both values 0 is the key's default function: no row at all.
        CommitIf(transaction, true);
        return 0;
    }
    const std::string layoutDesc = TextToUtf8(action.layout_desc);
    const std::string macroDesc = TextToUtf8(action.macro_desc);
    const int inserted = StepOnce(*this,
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
    const int keyId = StepSucceeded(inserted) ? LastInsertId(*this) : 0;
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
    const std::string desc = TextToUtf8(description);
    const std::string param = TextToUtf8(parameter);
    const int result = StepOnce(*this, "INSERT INTO t_key_otherdata(macro_desc, param, type) VALUES (?, ?, ?);",
        [&](SQLiteStatement& s) {
            s.BindText(1, desc);
            s.BindText(2, param);
            s.BindInt(3, type);
        });
    return StepSucceeded(result) ? LastInsertId(*this) : 0;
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
    return true;
}
