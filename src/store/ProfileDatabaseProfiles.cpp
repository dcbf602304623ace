/*
 * Manages the rows of t_profile_data: adding, renaming, setting the applications, listing, and
 * choosing the single active profile. It also clears a profile's key assignments and seeds the
 * default settings of profile 1 in t_configdata. Each public method holds lock_ for its
 * statements. Names and app lists are converted to UTF-8 into locals, so text bound without
 * copying is still alive at the step. Results are judged with StepSucceededOrOk, and the
 * active-profile switch runs in a transaction.
 */
#include "store/ProfileDatabase.h"

#include "store/ProfileSchema.h"
#include "store/StatementSteps.h"

namespace {

// Positional: profile, name, status, app and type, in table column order.
ProfileInfo ReadProfile(const SQLiteStatement& row)
{
    ProfileInfo info;
    info.profile = row.ColumnInt(0);
    info.name = row.ColumnTextValue(1);
    info.status = row.ColumnInt(2);
    info.app = row.ColumnTextValue(3);
    info.type = row.ColumnInt(4);
    return info;
}

}

int ProfileDatabase::AddProfile(const ProfileInfo& info)
{
    std::lock_guard lock(lock_);
    const std::string name = TextToUtf8(info.name);
    const std::string app = TextToUtf8(info.app);
    // status and type are always stored as 0, whatever info holds, so a new profile starts
    // inactive until SetActiveProfile marks it.
    const int result = StepOnce(*this, "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);",
        [&](SQLiteStatement& s) {
            s.BindText(1, name);
            s.BindInt(2, 0);
            s.BindText(3, app);
            s.BindInt(4, 0);
        });
    return StepSucceededOrOk(result) ? LastInsertId(*this) : 0;
}

bool ProfileDatabase::DeleteProfile(int profile)
{
    std::lock_guard lock(lock_);
    // Deletes only from t_profile_data.
    return StepSucceededOrOk(StepOnce(*this, "DELETE FROM t_profile_data WHERE profile = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, profile); }));
}

bool ProfileDatabase::RenameProfile(int profile, const Text& name)
{
    std::lock_guard lock(lock_);
    const std::string utf8 = TextToUtf8(name);
    return StepSucceededOrOk(StepOnce(*this, "UPDATE t_profile_data SET name = ? WHERE profile = ?",
        [&](SQLiteStatement& s) {
            s.BindText(1, utf8);
            s.BindInt(2, profile);
        }));
}

bool ProfileDatabase::SetProfileApps(int profile, const Text& app)
{
    std::lock_guard lock(lock_);
    const std::string utf8 = TextToUtf8(app);
    return StepSucceededOrOk(StepOnce(*this, "UPDATE t_profile_data SET app = ? WHERE profile = ?",
        [&](SQLiteStatement& s) {
            s.BindText(1, utf8);
            s.BindInt(2, profile);
        }));
}

bool ProfileDatabase::GetProfileName(int profile, Text& name)
{
    std::lock_guard lock(lock_);
    // Cleared first so a profile that is not found leaves name empty.
    name.clear();
    return ReadFirstRow(*this, "SELECT name FROM t_profile_data WHERE profile = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, profile); },
        [&](const SQLiteStatement& row) { name = row.ColumnTextValue(0); });
}

int ProfileDatabase::ListProfiles(std::vector<ProfileInfo>& list)
{
    std::lock_guard lock(lock_);
    list.clear();
    return ReadRows(*this, "SELECT * FROM t_profile_data", NoParameters,
        [&](const SQLiteStatement& row) { list.push_back(ReadProfile(row)); });
}

bool ProfileDatabase::SetActiveProfile(int profile)
{
    std::lock_guard lock(lock_);
    // Both updates or neither: a failed second one must not leave every
    // profile inactive.
    SQLiteAutoTransaction transaction(this);
    // Sets every profile inactive. The commit depends only on the second update.
    StepOnce(*this, "UPDATE t_profile_data SET status = ?", [](SQLiteStatement& s) { s.BindInt(1, 0); });
    return CommitIf(transaction, StepSucceededOrOk(StepOnce(*this, "UPDATE t_profile_data SET status = ? WHERE profile = ?",
        [&](SQLiteStatement& s) {
            s.BindInt(1, 1);
            s.BindInt(2, profile);
        })));
}

int ProfileDatabase::GetActiveProfile()
{
    std::lock_guard lock(lock_);
    // 0 when no profile has status 1.
    int active = 0;
    ReadFirstRow(*this, "SELECT profile FROM t_profile_data WHERE status = ?",
        [](SQLiteStatement& s) { s.BindInt(1, 1); },
        [&](const SQLiteStatement& row) { active = row.ColumnInt(0); });
    return active;
}

void ProfileDatabase::ClearProfileKeyActions(int profile)
{
    std::lock_guard lock(lock_);
    StepOnce(*this, "DELETE FROM t_key_macro_data WHERE profile = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, profile); });
}

void ProfileDatabase::SeedDefaultSettings()
{
    std::lock_guard lock(lock_);
    // Each default goes to profile 1, and step results are ignored.
    for (const DefaultSetting& setting : DefaultSettings()) {
        StepOnce(*this, "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);",
            [&](SQLiteStatement& s) {
                s.BindInt(1, 1);
                // A length of -1 makes SQLite read up to the zero terminator.
                s.BindText(2, setting.key, -1);
                s.BindText(3, setting.value, -1);
            });
    }
}
