/*
 * Runs BEGIN on construction or through Begin, and END or ROLLBACK on request or when the scope
 * ends, with active_ tracking whether one is pending.
 */
#include "store/SQLiteAutoTransaction.h"

#include "store/SQLiteDB.h"

#include <sqlite3.h>

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* connection) : connection_(connection)
{
    if (!connection_)
        return;
    if (connection_->IsOpen())
        connection_->Execute("BEGIN");
    active_ = true;
}

SQLiteAutoTransaction::~SQLiteAutoTransaction()
{
    if (active_)
        End("END");
}

bool SQLiteAutoTransaction::Begin()
{
    if (!connection_ || active_)
        return false;
    active_ = true;
    return connection_->IsOpen() && connection_->Execute("BEGIN") == SQLITE_OK;
}

bool SQLiteAutoTransaction::Commit()
{
    return End("END");
}

bool SQLiteAutoTransaction::Rollback()
{
    return End("ROLLBACK");
}

bool SQLiteAutoTransaction::End(const char* sql)
{
    // Cleared first so the destructor issues no second END after Commit or Rollback, even when
    // this statement fails.
    active_ = false;
    return connection_ && connection_->IsOpen() && connection_->Execute(sql) == SQLITE_OK;
}
