#pragma once

#include "store/SQLiteAutoTransaction.h"
#include "store/SQLiteDB.h"
#include "store/SQLiteStatement.h"

#include <sqlite3.h>

#include <cstdint>

// The shape shared by every store operation: prepare, bind, step, finalize.
// The caller holds the connection's lock. Texts bound inside bind must outlive
// the call (static binding).

inline void NoParameters(SQLiteStatement&) {}

// Steps the statement once; the step's result, or the failing prepare's.
template <typename Bind>
int StepOnce(SQLiteDB& db, const char* sql, Bind&& bind)
{
    SQLiteStatement statement;
    const int prepared = db.Prepare(statement, sql);
    if (prepared != SQLITE_OK)
        return prepared;
    bind(statement);
    return statement.Step();
}

// Calls read for every row; the number of rows read.
template <typename Bind, typename Read>
int ReadRows(SQLiteDB& db, const char* sql, Bind&& bind, Read&& read)
{
    SQLiteStatement statement;
    if (db.Prepare(statement, sql) != SQLITE_OK)
        return 0;
    bind(statement);
    int rows = 0;
    while (statement.Step() == SQLITE_ROW) {
        read(statement);
        ++rows;
    }
    return rows;
}

// Reads the first row only (the rest are stepped over); whether there was one.
template <typename Bind, typename Read>
bool ReadFirstRow(SQLiteDB& db, const char* sql, Bind&& bind, Read&& read)
{
    bool found = false;
    ReadRows(db, sql, bind, [&](const SQLiteStatement& row) {
        if (!found)
            read(row);
        found = true;
    });
    return found;
}

// A write counts as done on SQLITE_ROW or SQLITE_DONE; some writers also
// accept SQLITE_OK.
inline bool StepSucceeded(int result)
{
    return result == SQLITE_ROW || result == SQLITE_DONE;
}

inline bool StepSucceededOrOk(int result)
{
    return result == SQLITE_OK || StepSucceeded(result);
}

// Row ids are kept as 32-bit values throughout the program.
inline int LastInsertId(const SQLiteDB& db)
{
    return static_cast<int>(static_cast<uint32_t>(db.LastInsertRowId()));
}

// Ends a writer's transaction: commits when every statement that counts
// succeeded, else (or when the commit itself fails) rolls everything back.
inline bool CommitIf(SQLiteAutoTransaction& transaction, bool succeeded)
{
    if (succeeded && transaction.Commit())
        return true;
    transaction.Rollback();
    return false;
}

// Inserts every item with the same statement text inside one transaction,
// preparing it again into the same statement object for each item. A failing
// insert does not stop the others. The number of rows stored, 0 when the
// transaction could not be committed: then it is rolled back, so that the
// rows reported as not stored do not stay pending on the connection for the
// next writer to commit or discard.
template <typename Items, typename Bind>
int InsertEachInTransaction(SQLiteDB& db, const char* sql, const Items& items, Bind&& bind)
{
    SQLiteAutoTransaction transaction(&db);
    transaction.Begin();
    SQLiteStatement statement;
    int stored = 0;
    for (const auto& item : items) {
        if (db.Prepare(statement, sql) != SQLITE_OK)
            continue;
        bind(statement, item);
        if (StepSucceeded(statement.Step()))
            ++stored;
    }
    statement.Finalize();
    return CommitIf(transaction, true) ? stored : 0;
}
