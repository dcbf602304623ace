#pragma once

#include "base/Text.h"
#include "store/SQLiteDB.h"

#include <mutex>
#include <span>
#include <string>

// A connection to one database file of the program together with the lock
// that serialises its operations, the file's path and the open flag. An
// existing file is opened as it is; a missing one is created and given its
// schema. The files carry no passphrase: they are plain SQLite files.
class StoreConnection : public SQLiteDB {
public:
    bool IsOpenFlagSet() const;
    // The full path given to the last open, UTF-8.
    std::string FilePath() const;

protected:
    StoreConnection() = default;
    ~StoreConnection() override;

    // Opens utf8Path read-write if the file exists (true at once when already
    // open), else creates it and executes the schema statements in order, all
    // of them even after a failure. A creation that fails in any statement is
    // undone: the connection is closed and the new file removed, so that the
    // next start creates it whole instead of opening a store without tables.
    // The result is also kept as the open flag. The caller holds the lock.
    bool OpenOrCreateLocked(const std::string& utf8Path, std::span<const char* const> schema);
    // Creates the file at the kept path with the schema; true when already open.
    bool CreateLocked(std::span<const char* const> schema);
    void CloseLocked();

    // folder + relative name, with one '/' between them; empty when the
    // folder is empty, so that nothing lands relative to the working folder.
    static std::string JoinToFolder(const Text& folder, const Text& relative);
    static bool FileExists(const std::string& utf8Path);

    mutable std::mutex lock_;
    std::string filePath_;
    bool openFlag_ = false;
};
