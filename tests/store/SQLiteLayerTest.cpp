/*
 * Exercises the thin SQLite wrapper: SQLiteDB opens connections and runs SQL, SQLiteStatement
 * binds, steps and reads a prepared statement, and SQLiteAutoTransaction scopes a transaction on
 * one connection. Each test gets a fresh database file in its own scratch folder, holding table t.
 * Closed connections and unprepared statements are expected to report SQLITE_MISUSE or neutral
 * values rather than crash. Commit visibility is checked through a second, read-only connection,
 * which sees only committed rows.
 */
#include "ScratchFolder.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SQLiteDB.h"
#include "store/SQLiteStatement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

// Read-write, creating the file when missing, in serialized threading mode.
constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

class SQLiteLayer : public testing::Test {
protected:
    // AUTOINCREMENT on a fresh table makes the first inserted row id 1, which the insert test
    // relies on.
    void SetUp() override
    {
        path_ = folder_.Db("layer.db").string();
        ASSERT_TRUE(db_.Open(path_.c_str(), {}, kCreate));
        ASSERT_EQ(db_.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"), SQLITE_OK);
    }

    // Returns -1 when opening, preparing or stepping fails, so a failure is never mistaken for an
    // empty table (0).
    int CountRowsFromAnotherConnection()
    {
        SQLiteDB other;
        SQLiteStatement count;
        // SQLITE_OPEN_READONLY has no create flag, so this needs the file made by SetUp.
        if (!other.Open(path_.c_str(), {}, SQLITE_OPEN_READONLY) || other.Prepare(count, "SELECT count(*) FROM t") != 0
            || count.Step() != SQLITE_ROW)
            return -1;
        return count.ColumnInt(0);
    }

    ScratchFolder folder_;
    std::string path_;
    // Declared last, so it is destroyed before folder_ removes the files.
    SQLiteDB db_;
};

TEST_F(SQLiteLayer, ClosedConnectionAndEmptyStatementFailWithMisuse)
{
    SQLiteDB closed;
    SQLiteStatement statement;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_TRUE(closed.Close());
    EXPECT_EQ(closed.Execute("SELECT 1"), SQLITE_MISUSE);
    EXPECT_EQ(closed.Prepare(statement, "SELECT 1"), SQLITE_MISUSE);
    // A closed connection reports -1 instead of a row id.
    EXPECT_EQ(closed.LastInsertRowId(), -1);
    EXPECT_EQ(db_.Execute(nullptr), SQLITE_MISUSE);
    EXPECT_EQ(db_.Prepare(statement, nullptr), SQLITE_MISUSE);

    EXPECT_EQ(statement.BindInt(1, 5), SQLITE_MISUSE);
    EXPECT_EQ(statement.BindText(1, "x", 1), SQLITE_MISUSE);
    EXPECT_EQ(statement.Step(), SQLITE_MISUSE);
    // An unprepared statement reads as 0 and null rather than failing.
    EXPECT_EQ(statement.ColumnInt(0), 0);
    EXPECT_EQ(statement.ColumnText(0), nullptr);
    EXPECT_TRUE(statement.IsDone());
}

TEST_F(SQLiteLayer, OpenFailsWithoutPathFolderOrWithPassphrase)
{
    SQLiteDB db;
    EXPECT_FALSE(db.Open(nullptr, {}, kCreate));
    // The parent folder "missing" is never created, so the open fails.
    EXPECT_FALSE(db.Open((folder_.Path() / "missing" / "x.db").c_str(), {}, kCreate));
    EXPECT_FALSE(db.IsOpen());
    // Without encryption in the linked SQLite a key cannot be honoured.
    EXPECT_FALSE(db.Open(path_.c_str(), "secret", kCreate));
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(SQLiteLayer, OpenTurnsSynchronousWritesOffAndReopenReplacesTheConnection)
{
    SQLiteStatement pragma;
    ASSERT_EQ(db_.Prepare(pragma, "PRAGMA synchronous"), SQLITE_OK);
    ASSERT_EQ(pragma.Step(), SQLITE_ROW);
    // A value of 0 means synchronous writes are off.
    EXPECT_EQ(pragma.ColumnInt(0), 0);
    pragma.Finalize();

    // second.db is new, so sqlite_master counts 0 rows only if the old connection was replaced.
    ASSERT_TRUE(db_.Open(folder_.Db("second.db").c_str(), {}, kCreate));
    SQLiteStatement tables;
    ASSERT_EQ(db_.Prepare(tables, "SELECT count(*) FROM sqlite_master"), SQLITE_OK);
    ASSERT_EQ(tables.Step(), SQLITE_ROW);
    EXPECT_EQ(tables.ColumnInt(0), 0);
}

TEST_F(SQLiteLayer, StatementStepsBindsAndReadsNullTextAsEmpty)
{
    SQLiteStatement s;
    // A multibyte UTF-8 sequence checks that text survives BindText and comes back through
    // ColumnTextValue as the literal below.
    const std::string text = "\xE9\x85\x8D";
    ASSERT_EQ(db_.Prepare(s, "INSERT INTO t(v) VALUES (?)"), SQLITE_OK);
    EXPECT_FALSE(s.IsDone());
    ASSERT_EQ(s.BindText(1, text), SQLITE_OK);
    EXPECT_EQ(s.Step(), SQLITE_DONE);
    EXPECT_TRUE(s.IsDone());
    EXPECT_EQ(db_.LastInsertRowId(), 1);
    ASSERT_EQ(db_.Execute("INSERT INTO t(v) VALUES (NULL)"), SQLITE_OK);

    ASSERT_EQ(db_.Prepare(s, "SELECT v FROM t ORDER BY id"), SQLITE_OK);
    ASSERT_EQ(s.Step(), SQLITE_ROW);
    EXPECT_EQ(s.ColumnTextValue(0), u"配");
    ASSERT_EQ(s.Step(), SQLITE_ROW);
    // A NULL column gives nullptr from ColumnText but an empty string from ColumnTextValue.
    EXPECT_EQ(s.ColumnText(0), nullptr);
    EXPECT_EQ(s.ColumnTextValue(0), u"");
    EXPECT_EQ(s.Step(), SQLITE_DONE);
}

TEST_F(SQLiteLayer, SecondPrepareFinalizesTheFirstStatement)
{
    SQLiteStatement s;
    ASSERT_EQ(db_.Prepare(s, "SELECT 1"), SQLITE_OK);
    ASSERT_EQ(s.Step(), SQLITE_ROW);
    ASSERT_EQ(db_.Prepare(s, "SELECT 2"), SQLITE_OK);
    ASSERT_EQ(s.Step(), SQLITE_ROW);
    EXPECT_EQ(s.ColumnInt(0), 2);
    s.Finalize();
    // sqlite3_close refuses while any statement of the connection is alive.
    EXPECT_TRUE(db_.Close());
    EXPECT_FALSE(db_.IsOpen());
}

TEST_F(SQLiteLayer, TransactionLeftWithoutCommitStillCommits)
{
    {
        SQLiteAutoTransaction transaction(&db_);
        EXPECT_TRUE(transaction.IsActive());
        // Begin fails while a transaction is already active.
        EXPECT_FALSE(transaction.Begin());
        ASSERT_EQ(db_.Execute("INSERT INTO t(v) VALUES ('a')"), SQLITE_OK);
        // The insert is uncommitted, so the other connection still counts 0.
        EXPECT_EQ(CountRowsFromAnotherConnection(), 0);
    }
    EXPECT_EQ(CountRowsFromAnotherConnection(), 1);
}

TEST_F(SQLiteLayer, TransactionCommitAndRollback)
{
    SQLiteAutoTransaction transaction(&db_);
    ASSERT_EQ(db_.Execute("INSERT INTO t(v) VALUES ('a')"), SQLITE_OK);
    EXPECT_TRUE(transaction.Commit());
    EXPECT_FALSE(transaction.IsActive());
    // After Commit the same object can begin again.
    EXPECT_TRUE(transaction.Begin());
    ASSERT_EQ(db_.Execute("INSERT INTO t(v) VALUES ('b')"), SQLITE_OK);
    EXPECT_TRUE(transaction.Rollback());
    // Only the committed 'a' remains; 'b' was rolled back.
    EXPECT_EQ(CountRowsFromAnotherConnection(), 1);

    SQLiteAutoTransaction none;
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(none.Begin());
    SQLiteDB closed;
    SQLiteAutoTransaction onClosed(&closed);
    // The object counts as active even on a closed connection, but its Commit fails.
    EXPECT_TRUE(onClosed.IsActive());
    EXPECT_FALSE(onClosed.Commit());
}

}
