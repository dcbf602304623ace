#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3;
class SQLiteStatement;

// The row callback of Execute, as sqlite3_exec calls it: context, column
// count, column texts, column names; non-zero stops the statement.
using SQLiteRowCallback = int (*)(void* context, int columns, char** values, char** names);

// One SQLite connection, owned. Results are SQLite result codes (or bool where
// only success matters); SQLITE_MISUSE (21) stands for "not open". Nothing here
// throws or reports beyond its result.
class SQLiteDB {
public:
    SQLiteDB() = default;
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;
    virtual ~SQLiteDB();

    // Opens the file with sqlite3_open_v2 and the given SQLITE_OPEN_* flags,
    // after interrupting and closing any connection already open. A new
    // connection runs with synchronous writes off: many small writes matter
    // more here than durability after a power loss. The linked SQLite has no
    // encryption, so a non-empty passphrase cannot be applied and fails the
    // open instead of silently producing a plain file.
    bool Open(const char* utf8Path, std::string_view passphrase, int flags);
    // True also when nothing was open. Fails (and stays open) while
    // statements of this connection are still alive.
    bool Close();
    bool IsOpen() const { return handle_ != nullptr; }

    int Execute(const char* sql, SQLiteRowCallback callback = nullptr, void* context = nullptr);
    // Finalizes the statement's previous statement, then prepares sql into it.
    // byteLength -1 means the whole zero-terminated text.
    int Prepare(SQLiteStatement& statement, const char* sql, int byteLength = -1);
    // -1 when not open.
    int64_t LastInsertRowId() const;

private:
    sqlite3* handle_ = nullptr;
};
