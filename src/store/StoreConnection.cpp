/*
 * Opens, checks and creates one program store file on top of SQLiteDB, recording the outcome in
 * lastOpen_ and openFlag_ for the caller. OpenOrCreateLocked sorts the path with CheckRegularFile
 * and then either creates a missing file (CreateLocked) or inspects an existing one
 * (OpenExistingLocked). Inspection runs SQLite's quick check, then compares the names in
 * sqlite_master with those the schema statements make. An existing file with only some of those
 * names gets the schema in one transaction. When the quick check is deferred, checkPending_
 * carries it to the first CheckedLocked call. Every method ending in Locked expects the caller to
 * hold lock_.
 */
#include "store/StoreConnection.h"

#include "base/RegularFile.h"
#include "base/Trace.h"

#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

namespace {

// Without SQLITE_OPEN_CREATE, a missing file makes the open fail instead of creating an empty
// database.
constexpr int kOpenExisting = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
constexpr int kOpenOrCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

// The table or index a schema statement makes: the word after "EXISTS".
std::string ObjectName(std::string_view statement)
{
    // Example: "CREATE TABLE IF NOT EXISTS items (id INTEGER)" gives "items", because the name
    // ends at the first space or parenthesis. A statement without "EXISTS " gives an empty name.
    const size_t at = statement.find("EXISTS ");
    if (at == std::string_view::npos)
        return {};
    statement.remove_prefix(at + 7);
    return std::string(statement.substr(0, statement.find_first_of(" (")));
}

// sqlite3_exec row callback: it adds each row's non-null first column to the std::set passed as
// context, and returns 0 so that every row is visited.
int CollectFirstColumn(void* context, int columns, char** values, char**)
{
    if (columns > 0 && values[0])
        static_cast<std::set<std::string>*>(context)->insert(values[0]);
    return 0;
}

} // namespace

const char* DescribeStoreOpenResult(StoreOpenResult result)
{
    switch (result) {
    case StoreOpenResult::Opened: return "opened";
    case StoreOpenResult::Created: return "created";
    case StoreOpenResult::SchemaCompleted: return "opened, missing tables created";
    case StoreOpenResult::NoPath: return "no file name";
    case StoreOpenResult::NotAFile: return "not a regular file";
    case StoreOpenResult::TooLarge: return "larger than allowed";
    case StoreOpenResult::NotADatabase: return "not a database of this program, or damaged";
    case StoreOpenResult::CannotOpen: return "cannot be opened or created";
    }
    // Reached only for a value outside the enum's listed members.
    return "cannot be opened";
}

StoreConnection::StoreConnection(const char* traceName, uint64_t maxBytes)
    : traceName_(traceName), maxBytes_(maxBytes)
{
}

StoreConnection::~StoreConnection()
{
    // Only the flag is tested here, and the lock is not taken.
    if (openFlag_)
        Close();
}

bool StoreConnection::IsOpenFlagSet() const
{
    std::lock_guard lock(lock_);
    return openFlag_;
}

std::string StoreConnection::FilePath() const
{
    std::lock_guard lock(lock_);
    return filePath_;
}

StoreOpenResult StoreConnection::LastOpenResult() const
{
    std::lock_guard lock(lock_);
    return lastOpen_;
}

bool StoreConnection::OpenOrCreateLocked(const std::string& utf8Path, std::span<const char* const> schema)
{
    // The path is stored before anything else, because CheckRegularFile, OpenExistingLocked,
    // CreateLocked and TraceOpen all read filePath_.
    filePath_ = utf8Path;
    // An open connection is kept as it is: it is neither rechecked nor traced.
    if (IsOpen()) {
        openFlag_ = true;
        return true;
    }
    if (filePath_.empty()) {
        lastOpen_ = StoreOpenResult::NoPath;
    } else {
        switch (CheckRegularFile(filePath_, maxBytes_)) {
        case FileRefusal::None: lastOpen_ = OpenExistingLocked(schema); break;
        case FileRefusal::Missing:
            lastOpen_ = CreateLocked(schema) ? StoreOpenResult::Created : StoreOpenResult::CannotOpen;
            break;
        case FileRefusal::NotRegular: lastOpen_ = StoreOpenResult::NotAFile; break;
        case FileRefusal::TooLarge: lastOpen_ = StoreOpenResult::TooLarge; break;
        case FileRefusal::Unreadable: lastOpen_ = StoreOpenResult::CannotOpen; break;
        }
    }
    // Only the three results that leave the connection open set the flag. Every refusal leaves the
    // file untouched.
    openFlag_ = lastOpen_ == StoreOpenResult::Opened || lastOpen_ == StoreOpenResult::Created
        || lastOpen_ == StoreOpenResult::SchemaCompleted;
    TraceOpen();
    return openFlag_;
}

StoreOpenResult StoreConnection::OpenExistingLocked(std::span<const char* const> schema)
{
    if (!Open(filePath_.c_str(), {}, kOpenExisting))
        return StoreOpenResult::CannotOpen;
    // Cleared first, so that a pending check from an earlier open never applies to this file.
    checkPending_ = false;
    if (!deferQuickCheck_ && !QuickCheckPassed()) {
        Close();
        return StoreOpenResult::NotADatabase;
    }
    std::set<std::string> present;
    // The escaped underscore matters: in LIKE a bare '_' matches any character, so without the
    // escape user names such as "sqliteXfoo" would be dropped too.
    if (Execute("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
            CollectFirstColumn, &present) != SQLITE_OK) {
        Close();
        return StoreOpenResult::NotADatabase;
    }
    std::set<std::string> expected;
    for (const char* statement : schema)
        expected.insert(ObjectName(statement));
    bool complete = true;
    for (const std::string& name : expected)
        complete = complete && present.count(name) > 0;
    if (complete) {
        // A complete file is opened without writing. With the check deferred, the first read runs
        // it through CheckedLocked.
        checkPending_ = deferQuickCheck_;
        return StoreOpenResult::Opened;
    }
    // Nothing is written into a file that has not passed the check.
    if (deferQuickCheck_ && !QuickCheckPassed()) {
        Close();
        return StoreOpenResult::NotADatabase;
    }
    // Only a file holding nothing but (some of) this store's own tables is
    // completed; a database of other tables is somebody else's.
    for (const std::string& name : present) {
        // Example: a file holding "items" plus a foreign "notes" table is refused, even when
        // "items" is the only name the schema expects.
        if (expected.count(name) == 0) {
            Close();
            return StoreOpenResult::NotADatabase;
        }
    }
    // BEGIN IMMEDIATE takes the write lock up front. Any failing statement, or a failing COMMIT,
    // leads to the ROLLBACK below, so no half-written schema stays in the file.
    bool written = Execute("BEGIN IMMEDIATE") == SQLITE_OK;
    for (const char* statement : schema)
        written = written && Execute(statement) == SQLITE_OK;
    if (written && Execute("COMMIT") == SQLITE_OK)
        return StoreOpenResult::SchemaCompleted;
    Execute("ROLLBACK");
    Close();
    return StoreOpenResult::CannotOpen;
}

bool StoreConnection::QuickCheckPassed()
{
    // The quick check reads the header and every page's structure: other
    // bytes fail with "not a database", a cut or damaged file reports
    // problems instead of "ok". An empty file is an empty, sound database.
    std::set<std::string> verdict;
    // The argument 1 limits the report to one problem row. The file passes only when the single
    // collected row is exactly "ok".
    return Execute("PRAGMA quick_check(1)", CollectFirstColumn, &verdict) == SQLITE_OK
        && verdict == std::set<std::string>{"ok"};
}

bool StoreConnection::CheckedLocked()
{
    if (checkPending_ && IsOpen()) {
        // Cleared before the check, so the check runs at most once for each open, whatever it
        // finds.
        checkPending_ = false;
        if (!QuickCheckPassed()) {
            Close();
            openFlag_ = false;
            lastOpen_ = StoreOpenResult::NotADatabase;
            TraceOpen();
        }
    }
    return IsOpen();
}

void StoreConnection::TraceOpen() const
{
    // A routine open of a good store stays silent. Every other outcome writes a line such as
    // "path: created".
    if (lastOpen_ == StoreOpenResult::Opened)
        return;
    Trace(traceName_, "%s: %s", filePath_.empty() ? "(no path)" : filePath_.c_str(),
        DescribeStoreOpenResult(lastOpen_));
}

bool StoreConnection::CreateLocked(std::span<const char* const> schema)
{
    if (IsOpen())
        return true;
    if (filePath_.empty())
        return false;
    std::error_code ignored;
    // Tested before the open, because an open with SQLITE_OPEN_CREATE makes the file. Only a file
    // this call made is removed after a failure.
    const bool existed = std::filesystem::exists(std::filesystem::path(filePath_), ignored);
    if (!Open(filePath_.c_str(), {}, kOpenOrCreate))
        return false;
    bool complete = true;
    for (const char* statement : schema)
        complete = Execute(statement) == SQLITE_OK && complete;
    if (!complete) {
        Close();
        // A file that was already there, for example an empty one, is left in place.
        if (!existed)
            std::filesystem::remove(filePath_, ignored);
    }
    return complete;
}

void StoreConnection::CloseLocked()
{
    // Without the flag set, nothing is closed.
    if (!openFlag_)
        return;
    Close();
    openFlag_ = false;
}

std::string StoreConnection::JoinToFolder(const Text& folder, const Text& relative)
{
    if (folder.empty())
        return {};
    std::string path = TextToUtf8(folder);
    // Example: "/data" and "/data/" both join with "store.db" to give "/data/store.db".
    if (path.back() != '/')
        path += '/';
    return path + TextToUtf8(relative);
}
