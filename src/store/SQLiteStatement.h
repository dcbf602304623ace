#pragma once

#include "base/Text.h"

#include <string>

struct sqlite3_stmt;

// One prepared statement, owned: finalized by the destructor and before another
// statement is prepared into the same object (SQLiteDB::Prepare). Without a
// statement every operation fails with SQLITE_MISUSE (21) or reads 0 / null.
class SQLiteStatement {
public:
    SQLiteStatement() = default;
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;
    virtual ~SQLiteStatement();

    // Parameter indexes count from 1.
    int BindInt(int index, int value);
    // Binds without copying: the bytes must stay alive until the statement has
    // been stepped for the last time or finalized.
    int BindText(int index, const char* utf8, int byteLength);
    int BindText(int index, const std::string& utf8);
    int BindText(int index, std::string&& utf8) = delete;

    // SQLITE_ROW (100), SQLITE_DONE (101, which also sets the done flag) or an
    // error code.
    int Step();

    // Column indexes count from 0.
    int ColumnInt(int column) const;
    // UTF-8, valid until the next Step or Finalize; null for NULL or without a
    // statement.
    const char* ColumnText(int column) const;
    // The column's text as UTF-16; NULL reads as an empty text.
    Text ColumnTextValue(int column) const;

    void Finalize();
    bool HasStatement() const { return handle_ != nullptr; }
    bool IsDone() const { return done_; }

private:
    friend class SQLiteDB;

    sqlite3_stmt* handle_ = nullptr;
    bool done_ = true;
};
