/*
 * Stores and reads a profile's light modes in t_light_data and its per-key colours in
 * t_key_light_data. Each public method holds lock_ for all of its statements, so these methods run
 * one at a time across threads. Rows come back through the two readers in the anonymous namespace,
 * which map SELECT * columns by position; writers bind by parameter index. The active-mode switch
 * and the key-light replace each run inside a transaction, and CommitIf settles the outcome from
 * the step that matters.
 */
#include "store/ProfileDatabase.h"

#include "store/StatementSteps.h"

#include <algorithm>
#include <string>

namespace {

// Maps a SELECT * row by position: light_id in column 0, then the remaining columns in table
// order. The indexes must follow the schema's column order, not the INSERT list.
LightSetting ReadLightSetting(const SQLiteStatement& row)
{
    LightSetting setting;
    setting.light_id = row.ColumnInt(0);
    setting.profile = row.ColumnInt(1);
    setting.name = row.ColumnTextValue(2);
    setting.mode = row.ColumnInt(3);
    setting.brightness = row.ColumnInt(4);
    setting.speed = row.ColumnInt(5);
    setting.direction = row.ColumnInt(6);
    setting.colorful = row.ColumnInt(7);
    setting.colorindex = row.ColumnInt(8);
    setting.color_value = row.ColumnInt(9);
    setting.config_func = row.ColumnInt(10);
    setting.reserved = row.ColumnInt(11);
    setting.status = row.ColumnInt(12);
    return setting;
}

// The same positional mapping for t_key_light_data: keylight_id, profile, light_id, key_code and
// key_rgb in columns 0 to 4.
KeyLight ReadKeyLight(const SQLiteStatement& row)
{
    KeyLight light;
    light.keylight_id = row.ColumnInt(0);
    light.profile = row.ColumnInt(1);
    light.light_id = row.ColumnInt(2);
    light.key_code = row.ColumnInt(3);
    light.key_rgb = row.ColumnInt(4);
    return light;
}

}

int ProfileDatabase::CountLightSettings(int profile)
{
    std::lock_guard lock(lock_);
    // Stays 0 unless the row callback runs.
    int count = 0;
    ReadFirstRow(*this, "select count(*) FROM t_light_data WHERE profile = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, profile); },
        [&](const SQLiteStatement& row) { count = row.ColumnInt(0); });
    return count;
}

int ProfileDatabase::AddLightSetting(const LightSetting& setting)
{
    std::lock_guard lock(lock_);
    // Kept in a local for the whole step because BindText binds without copying, so the UTF-8
    // bytes must outlive StepOnce.
    const std::string name = TextToUtf8(setting.name);
    const int result = StepOnce(*this,
        "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, colorful, "
        "colorindex, color_value, config_func, reserved, status) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        [&](SQLiteStatement& s) {
            s.BindInt(1, setting.profile);
            s.BindText(2, name);
            s.BindInt(3, setting.mode);
            s.BindInt(4, setting.brightness);
            s.BindInt(5, setting.speed);
            s.BindInt(6, setting.direction);
            s.BindInt(7, setting.colorful);
            s.BindInt(8, setting.colorindex);
            s.BindInt(9, setting.color_value);
            s.BindInt(10, setting.config_func);
            s.BindInt(11, setting.reserved);
            s.BindInt(12, setting.status);
        });
    // Returns the new row id on success and 0 otherwise. light_id is not in the column list, so
    // the stored id comes from the table and setting.light_id is ignored.
    return StepSucceeded(result) ? LastInsertId(*this) : 0;
}

// Matches by profile and mode, not by light_id. Name, status and the ids in setting are never
// written, and every row with that pair is updated.
bool ProfileDatabase::UpdateLightSetting(int profile, int mode, const LightSetting& setting)
{
    std::lock_guard lock(lock_);
    return StepSucceeded(StepOnce(*this,
        "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?, "
        "color_value = ?, config_func = ?, reserved = ? WHERE profile = ? AND mode = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, setting.brightness);
            s.BindInt(2, setting.speed);
            s.BindInt(3, setting.direction);
            s.BindInt(4, setting.colorful);
            s.BindInt(5, setting.colorindex);
            s.BindInt(6, setting.color_value);
            s.BindInt(7, setting.config_func);
            s.BindInt(8, setting.reserved);
            s.BindInt(9, profile);
            s.BindInt(10, mode);
        }));
}

bool ProfileDatabase::SetActiveLightMode(int profile, int mode)
{
    std::lock_guard lock(lock_);
    // Only one mode of all profiles is active at a time, and a failed second
    // update must not leave none active.
    SQLiteAutoTransaction transaction(this);
    // Clears status on every row of every profile, not just this one. Its result is not checked;
    // the commit depends on the second update alone.
    StepOnce(*this, "UPDATE t_light_data SET status = ?", [](SQLiteStatement& s) { s.BindInt(1, 0); });
    // Example: profile 2, mode 5 first sets status 0 on all rows, then sets 1 on the (2, 5) row.
    // CommitIf receives only that second step's success.
    return CommitIf(transaction, StepSucceeded(StepOnce(*this, "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, 1);
            s.BindInt(2, profile);
            s.BindInt(3, mode);
        })));
}

int ProfileDatabase::GetActiveLightMode(int profile)
{
    std::lock_guard lock(lock_);
    // 0 also stands for "no row of this profile has status 1".
    int mode = 0;
    ReadFirstRow(*this, "SELECT mode FROM t_light_data WHERE profile = ? and status = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, profile);
            s.BindInt(2, 1);
        },
        [&](const SQLiteStatement& row) { mode = row.ColumnInt(0); });
    return mode;
}

bool ProfileDatabase::GetLightSetting(int profile, int mode, LightSetting& setting)
{
    std::lock_guard lock(lock_);
    // setting is assigned only inside the row callback, so when no row matches it keeps what the
    // caller passed.
    return ReadFirstRow(*this, "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, profile);
            s.BindInt(2, mode);
        },
        [&](const SQLiteStatement& row) { setting = ReadLightSetting(row); });
}

int ProfileDatabase::ListLightSettings(int profile, std::vector<LightSetting>& list)
{
    std::lock_guard lock(lock_);
    // Cleared first so the list holds only this call's rows. The count returned is ReadRows'
    // result.
    list.clear();
    return ReadRows(*this, "SELECT * FROM t_light_data WHERE profile = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, profile); },
        [&](const SQLiteStatement& row) { list.push_back(ReadLightSetting(row)); });
}

int ProfileDatabase::AddKeyLights(const std::vector<KeyLight>& lights)
{
    std::lock_guard lock(lock_);
    // Each light binds the same four parameters, and InsertEachInTransaction runs the inserts
    // inside one transaction.
    return InsertEachInTransaction(*this,
        "INSERT INTO t_key_light_data(profile, light_id, key_code, key_rgb) VALUES (?, ?, ?, ?);", lights,
        [](SQLiteStatement& s, const KeyLight& light) {
            s.BindInt(1, light.profile);
            s.BindInt(2, light.light_id);
            s.BindInt(3, light.key_code);
            s.BindInt(4, light.key_rgb);
        });
}

bool ProfileDatabase::DeleteKeyLights(int lightId)
{
    std::lock_guard lock(lock_);
    // The filter is light_id alone, so matching rows go from every profile.
    return StepSucceeded(StepOnce(*this, "DELETE FROM t_key_light_data WHERE light_id = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, lightId); }));
}

bool ProfileDatabase::ReplaceKeyLights(int lightId, const std::vector<KeyLight>& lights)
{
    std::lock_guard lock(lock_);
    SQLiteAutoTransaction transaction(this);
    // The delete and the inserts share one transaction. succeeded gates every later chunk and the
    // final commit.
    bool succeeded = StepSucceeded(StepOnce(*this, "DELETE FROM t_key_light_data WHERE light_id = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, lightId); }));
    // A whole keyboard in a few statements: the per-key lighting page stores
    // every key of the slot after each click, on the UI thread.
    constexpr size_t kRowsPerInsert = 100;
    SQLiteStatement statement;
    // Inserts at most 100 rows per statement. Example: 250 lights give three statements of 100,
    // 100 and 50 tuples. An empty list skips the loop and hands only the delete's result to
    // CommitIf.
    for (size_t first = 0; succeeded && first < lights.size(); first += kRowsPerInsert) {
        const size_t count = std::min(kRowsPerInsert, lights.size() - first);
        // One tuple plus count - 1 more, so the statement has exactly 4 * count parameters.
        std::string sql = "INSERT INTO t_key_light_data(profile, light_id, key_code, key_rgb) VALUES (?, ?, ?, ?)";
        for (size_t i = 1; i < count; ++i)
            sql += ", (?, ?, ?, ?)";
        // Prepare finalizes the previous chunk's statement before preparing the new text into the
        // same object.
        succeeded = Prepare(statement, sql.c_str()) == SQLITE_OK;
        for (size_t i = 0; succeeded && i < count; ++i) {
            const KeyLight& light = lights[first + i];
            // Tuple i owns parameters 4i+1 to 4i+4; for i = 3 these are 13 to 16.
            const int column = static_cast<int>(4 * i);
            statement.BindInt(column + 1, light.profile);
            statement.BindInt(column + 2, light.light_id);
            statement.BindInt(column + 3, light.key_code);
            statement.BindInt(column + 4, light.key_rgb);
        }
        // One step runs the whole multi-row insert. A failure ends the loop through its condition.
        succeeded = succeeded && StepSucceeded(statement.Step());
    }
    // Releases the last prepared statement before CommitIf ends the transaction, rather than at
    // scope exit.
    statement.Finalize();
    return CommitIf(transaction, succeeded);
}

int ProfileDatabase::ListKeyLights(int lightId, std::vector<KeyLight>& list)
{
    std::lock_guard lock(lock_);
    list.clear();
    // Like DeleteKeyLights, this filters on light_id alone.
    return ReadRows(*this, "SELECT * FROM t_key_light_data WHERE light_id = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, lightId); },
        [&](const SQLiteStatement& row) { list.push_back(ReadKeyLight(row)); });
}
