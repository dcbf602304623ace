/*
 * Wraps one sqlite3 connection: opening, closing, running plain SQL, and preparing statements into
 * SQLiteStatement objects, whose handle and done flag it sets directly as a friend.
 */
#include "store/SQLiteDB.h"

#include "store/SQLiteStatement.h"

#include <sqlite3.h>

#include <cstring>

SQLiteDB::~SQLiteDB()
{
    if (!handle_)
        return;
    sqlite3_interrupt(handle_);
    // close_v2 also releases a connection whose statements outlive it, once
    // they are finalized.
    sqlite3_close_v2(handle_);
}

bool SQLiteDB::Open(const char* utf8Path, std::string_view passphrase, int flags)
{
    if (handle_) {
        sqlite3_interrupt(handle_);
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
    }
    if (!utf8Path || !passphrase.empty())
        return false;
    // On failure SQLite can still return a handle that must be closed. handle_ is reset so IsOpen
    // stays false.
    if (sqlite3_open_v2(utf8Path, &handle_, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(handle_);
        handle_ = nullptr;
        return false;
    }
    sqlite3_exec(handle_, "PRAGMA synchronous = OFF; ", nullptr, nullptr, nullptr);
    return true;
}

bool SQLiteDB::Close()
{
    if (!handle_)
        return true;
    if (sqlite3_close(handle_) != SQLITE_OK)
        return false;
    handle_ = nullptr;
    return true;
}

int SQLiteDB::Execute(const char* sql, SQLiteRowCallback callback, void* context)
{
    if (!handle_ || !sql)
        return SQLITE_MISUSE;
    return sqlite3_exec(handle_, sql, callback, context, nullptr);
}

int SQLiteDB::Prepare(SQLiteStatement& statement, const char* sql, int byteLength)
{
    statement.Finalize();
    if (!handle_ || !sql)
        return SQLITE_MISUSE;
    if (byteLength < 0)
        byteLength = static_cast<int>(std::strlen(sql) + 1);
    const int result = sqlite3_prepare_v2(handle_, sql, byteLength, &statement.handle_, nullptr);
    // A fresh statement has not run yet.
    if (result == SQLITE_OK && statement.handle_)
        statement.done_ = false;
    return result;
}

int64_t SQLiteDB::LastInsertRowId() const
{
    // The row id of the last successful INSERT on this connection, or 0 before any; -1 only when
    // the connection is closed.
    return handle_ ? sqlite3_last_insert_rowid(handle_) : -1;
}
