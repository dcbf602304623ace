#pragma once

#include "base/Text.h"
#include "store/SQLiteDB.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

// What the last open of a store found. Only the first three leave it open.
enum class StoreOpenResult {
    Opened,          // an existing store, as it was
    Created,         // a new file, given its schema
    SchemaCompleted, // an existing file without its tables (empty, or left half-made) got them
    NoPath,          // no file name could be made (no folder, a name that would leave it)
    NotAFile,        // a folder, FIFO or device stands at the name; left as it is
    TooLarge,        // larger than the store may be; left as it is
    NotADatabase,    // not an SQLite file, a damaged one, or one of other tables; left as it is
    CannotOpen,      // cannot be opened, created or completed (permissions, missing folder, full disk)
};

const char* DescribeStoreOpenResult(StoreOpenResult result);

// A connection to one database file of the program together with the lock
// that serialises its operations, the file's path and the open flag. The files
// carry no passphrase: they are plain SQLite files.
//
// Opening never deletes or overwrites a file it did not create: a missing
// file is created with the schema; an existing one is checked (SQLite's quick
// check, then the names of its tables and indexes). A good store is opened as
// it is and not written to; a file with none or only some of the store's
// tables (a first start killed before the schema was written) gets the
// missing ones in one transaction; anything else is refused and kept, with a
// trace line naming the file, so that the user's data stays for a repair and
// the settings reset remains the way out.
class StoreConnection : public SQLiteDB {
public:
    bool IsOpenFlagSet() const;
    // The full path given to the last open, UTF-8.
    std::string FilePath() const;
    StoreOpenResult LastOpenResult() const;

protected:
    // traceName names the store in trace lines; a larger file is refused.
    StoreConnection(const char* traceName, uint64_t maxBytes);
    ~StoreConnection() override;

    // Opens utf8Path as described above (true at once when already open).
    // The result is also kept as the open flag. The caller holds the lock.
    bool OpenOrCreateLocked(const std::string& utf8Path, std::span<const char* const> schema);
    // Creates the file at the kept path and executes the schema statements in
    // order, all of them even after a failure; true when already open. A
    // creation that fails in any statement is undone: the connection is
    // closed and the new file removed, so that the next start creates it
    // whole.
    bool CreateLocked(std::span<const char* const> schema);
    void CloseLocked();

    // A store that is only read may leave the quick check of a complete
    // existing file to its first read, which calls CheckedLocked: true when
    // the store is open and sound; a damaged file is closed and refused then,
    // with its trace line, before any row is read. Set before the open.
    void DeferQuickCheck() { deferQuickCheck_ = true; }
    bool CheckedLocked();

    // folder + relative name, with one '/' between them; empty when the
    // folder is empty, so that nothing lands relative to the working folder.
    static std::string JoinToFolder(const Text& folder, const Text& relative);

    mutable std::mutex lock_;
    std::string filePath_;
    bool openFlag_ = false;
    StoreOpenResult lastOpen_ = StoreOpenResult::NoPath;

private:
    StoreOpenResult OpenExistingLocked(std::span<const char* const> schema);
    void TraceOpen() const;

    bool QuickCheckPassed();

    const char* traceName_;
    uint64_t maxBytes_;
    bool deferQuickCheck_ = false;
    bool checkPending_ = false;
};
