#pragma once

class SQLiteDB;

// A transaction scope on a connection (not owned). Built with a connection it
// begins at once; leaving the scope while still active ends the transaction
// with "END", so work done before an early return is kept. Rollback is for the
// writers that must not leave half of their statements behind.
class SQLiteAutoTransaction {
public:
    explicit SQLiteAutoTransaction(SQLiteDB* connection = nullptr);
    SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
    SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;
    virtual ~SQLiteAutoTransaction();

    // False without a connection or while already active.
    bool Begin();
    bool Commit();
    bool Rollback();
    bool IsActive() const { return active_; }

private:
    bool End(const char* sql);

    SQLiteDB* connection_;
    bool active_ = false;
};
