#pragma once

#include <cstdint>
#include <string>

// Opening a file that the program reads: only a regular file no larger than
// the caller's limit is accepted. The type is checked before the open and
// again on the opened descriptor, and the open itself never waits (O_NONBLOCK),
// so a FIFO, a device or a folder put where a data file belongs is refused at
// once instead of blocking the read or feeding it endlessly.
//
// Each reader documents its own limit beside the file it reads; a refusal is
// a result, and the reader writes the trace line naming the file.

enum class FileRefusal {
    None,        // opened: a regular file within the limit
    Missing,     // no such file (or a folder of the path is missing)
    NotRegular,  // a folder, FIFO, socket or device
    TooLarge,    // larger than the limit
    Unreadable,  // any other failure to open or read (permissions, I/O)
};

// A short English reason for trace lines ("not a regular file", ...).
const char* DescribeFileRefusal(FileRefusal refusal);

// An open, read-only descriptor of a checked regular file; closed on
// destruction.
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens utf8Path for reading when it is a regular file of at most
    // maxBytes; otherwise the result is closed and Refusal() says why.
    static RegularFile Open(const std::string& utf8Path, uint64_t maxBytes);

    bool IsOpen() const { return fd_ >= 0; }
    FileRefusal Refusal() const { return refusal_; }
    int Descriptor() const { return fd_; }
    // The size when opened.
    uint64_t Size() const { return size_; }

    // Reads the whole file from the start into bytes; a file that grew past
    // the limit since the open gives TooLarge, a read error Unreadable.
    FileRefusal ReadAll(std::string& bytes);

private:
    int fd_ = -1;
    FileRefusal refusal_ = FileRefusal::Missing;
    uint64_t size_ = 0;
    uint64_t maxBytes_ = 0;
};

// Open + ReadAll in one step; bytes is emptied first.
FileRefusal ReadRegularFile(const std::string& utf8Path, uint64_t maxBytes, std::string& bytes);

// Whether utf8Path could be opened as a regular file of at most maxBytes, for
// files that another library opens itself (SQLite).
FileRefusal CheckRegularFile(const std::string& utf8Path, uint64_t maxBytes);
