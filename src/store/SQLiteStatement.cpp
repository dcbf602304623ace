/*
 * A thin wrapper over one sqlite3_stmt that binds parameters, steps and reads columns, with every
 * call guarded against a missing statement.
 */
#include "store/SQLiteStatement.h"

#include <sqlite3.h>

SQLiteStatement::~SQLiteStatement()
{
    // sqlite3_finalize accepts null, so an empty object is destroyed without a check.
    sqlite3_finalize(handle_);
}

int SQLiteStatement::BindInt(int index, int value)
{
    if (!handle_)
        return SQLITE_MISUSE;
    return sqlite3_bind_int(handle_, index, value);
}

int SQLiteStatement::BindText(int index, const char* utf8, int byteLength)
{
    if (!handle_)
        return SQLITE_MISUSE;
    // SQLITE_STATIC tells SQLite not to copy the text, which is why the caller's bytes must stay
    // alive.
    return sqlite3_bind_text(handle_, index, utf8, byteLength, SQLITE_STATIC);
}

int SQLiteStatement::BindText(int index, const std::string& utf8)
{
    // Passes the exact size, so the text is the string's full contents without relying on a
    // terminator.
    return BindText(index, utf8.c_str(), static_cast<int>(utf8.size()));
}

int SQLiteStatement::Step()
{
    if (!handle_)
        return SQLITE_MISUSE;
    const int result = sqlite3_step(handle_);
    // Only DONE sets the flag; ROW and error codes leave it as it was.
    if (result == SQLITE_DONE)
        done_ = true;
    return result;
}

int SQLiteStatement::ColumnInt(int column) const
{
    return handle_ ? sqlite3_column_int(handle_, column) : 0;
}

const char* SQLiteStatement::ColumnText(int column) const
{
    if (!handle_)
        return nullptr;
    return reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
}

Text SQLiteStatement::ColumnTextValue(int column) const
{
    const char* utf8 = ColumnText(column);
    if (!utf8)
        return {};
    // The byte count is read after the text, so it matches the UTF-8 form just fetched.
    return Utf8ToText(std::string_view(utf8, static_cast<size_t>(sqlite3_column_bytes(handle_, column))));
}

void SQLiteStatement::Finalize()
{
    sqlite3_finalize(handle_);
    handle_ = nullptr;
    // Returns the object to the state of a default-built one.
    done_ = true;
}
