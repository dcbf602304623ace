/*
 * Unpacks a zip archive with minizip's unz functions into a folder held open as a descriptor, so
 * every entry path is resolved relative to it with openat and its relatives. ExtractZip opens
 * both, then Extraction::Run walks the central directory; Entry reads name, attributes and times
 * through the ZipNames helpers and either creates a folder, refuses the entry, or passes it to
 * WriteFile. WriteFile creates a temporary file beside the final place, Inflate streams the entry
 * into it while rechecking the limits, and only a complete file is renamed into place. A byte
 * total kept by the one Extraction object enforces the size limit across entries.
 */
#include "update/ZipExtract.h"

#include "base/Trace.h"
#include "update/ZipNames.h"

#include <unzip.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Inflate's stack buffer holds this many bytes, and a stop request is looked at once per piece.
constexpr size_t kInflatePiece = 16384;

// Owns one descriptor, -1 meaning none; a move hands it over and leaves -1 behind, so each
// descriptor is closed once.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now and says whether the data reached the file system.
    bool Close()
    {
        const int fd = fd_;
        // Cleared before closing so the destructor cannot close the same number again, even when
        // close fails; with no descriptor the result is true.
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    // Ignores the result of close; callers that need to know use Close.
    void Reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// The handle is null when the path cannot be opened as a zip archive, which ExtractZip checks
// before anything else.
class ZipReader {
public:
    explicit ZipReader(const std::string& path) : file_(unzOpen64(path.c_str())) {}
    ~ZipReader()
    {
        if (file_)
            unzClose(file_);
    }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    unzFile Get() const { return file_; }

private:
    unzFile file_;
};

// The data of the current entry, open for inflating while the object lives.
class EntryData {
public:
    // Whether the open succeeded decides whether the destructor closes the entry.
    explicit EntryData(unzFile zip) : zip_(zip), open_(unzOpenCurrentFile(zip) == UNZ_OK) {}
    ~EntryData()
    {
        if (open_)
            unzCloseCurrentFile(zip_);
    }
    EntryData(const EntryData&) = delete;
    EntryData& operator=(const EntryData&) = delete;
    bool Open() const { return open_; }
    int Read(char* buffer, unsigned size) { return unzReadCurrentFile(zip_, buffer, size); }
    // UNZ_CRCERROR when all data was read and the checksum differs.
    int Close()
    {
        open_ = false;
        return unzCloseCurrentFile(zip_);
    }

private:
    unzFile zip_;
    bool open_;
};

// Opens the folder steps below `root` one by one, creating missing ones, and
// never follows a symbolic link on the way: whatever the folder holds, the
// result lies inside it.
UniqueFd OpenFolderSteps(int root, const std::vector<std::string>& steps, size_t count)
{
    // Works on a duplicate of root, so the caller's descriptor stays open; with count 0 the result
    // is that duplicate.
    UniqueFd current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (size_t i = 0; i < count && current.Valid(); ++i) {
        const char* step = steps[i].c_str();
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        // O_NOFOLLOW makes a step that is a symbolic link fail instead of being entered, and
        // O_DIRECTORY makes a step that is a file fail.
        int next = ::openat(current.Get(), step, kFlags);
        // Only a missing step is created; EEXIST covers the step appearing between openat and
        // mkdirat, and it is opened again under the same flags.
        if (next < 0 && errno == ENOENT && (::mkdirat(current.Get(), step, 0755) == 0 || errno == EEXIST))
            next = ::openat(current.Get(), step, kFlags);
        current = UniqueFd(next);
    }
    return current;
}

std::string TemporaryName()
{
    static std::atomic<unsigned> counter{0};
    // The process id and the counter keep names apart; O_EXCL in WriteFile still refuses a name
    // that exists.
    return ".orva87-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
}

// Loops because write may store fewer bytes than asked; EINTR repeats the call, any other zero or
// negative result fails.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

class Extraction {
public:
    Extraction(unzFile zip, int root, const std::string& archive, const ExtractLimits& limits, ExtractStats& stats)
        : zip_(zip), root_(root), archive_(archive), limits_(limits), stats_(stats)
    {
    }

    void Run()
    {
        uint64_t entries = 0;
        // Counts add to whatever the stats already hold, and stats that arrive with stopped set
        // make the loop do nothing.
        for (int step = unzGoToFirstFile(zip_); step == UNZ_OK && !stats_.stopped; step = unzGoToNextFile(zip_)) {
            // Checked before the entry is read, so with the default 100000 the 100001st entry
            // stops the pass and is counted neither written nor failed.
            if (++entries > limits_.maxEntries) {
                Stop("more than " + std::to_string(limits_.maxEntries) + " entries");
                break;
            }
            if (limits_.stop.stop_requested()) {
                Stop("the program closes");
                break;
            }
            // An entry ended by Stop also returns false and counts as failed.
            if (Entry())
                ++stats_.written;
            else
                ++stats_.failed;
        }
    }

private:
    // Unlike Refuse, this ends Run's loop after the current entry.
    void Stop(const std::string& why)
    {
        stats_.stopped = true;
        Trace("update", "%s: extraction stopped: %s", archive_.c_str(), why.c_str());
    }

    bool Refuse(const std::string& name, const char* why)
    {
        Trace("update", "%s: entry \"%s\" refused: %s", archive_.c_str(), name.c_str(), why);
        return false;
    }

    bool Entry()
    {
        unz_file_info64 info{};
        // Called first to learn the lengths of name and extra field, then again with buffers of
        // exactly those sizes.
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        std::string name(info.size_filename, '\0');
        std::vector<uint8_t> extra(info.size_file_extra);
        if (unzGetCurrentFileInfo64(zip_, &info, name.data(), static_cast<uLong>(name.size()), extra.data(),
                                    static_cast<uLong>(extra.size()), nullptr, 0)
            != UNZ_OK)
            return false;

        // A name is refused before any file-system call is made with it.
        const std::optional<std::vector<std::string>> steps = EntryPathSteps(CleanEntryName(name));
        if (!steps)
            return Refuse(name, "its name names no place inside the folder");
        const EntryAttributes attributes =
            ReadEntryAttributes(static_cast<uint16_t>(info.version), static_cast<uint32_t>(info.external_fa), name);
        switch (attributes.type) {
        case EntryType::Folder: {
            // Creates every step of the path, the folder itself included.
            if (!OpenFolderSteps(root_, *steps, steps->size()).Valid())
                return Refuse(name, std::strerror(errno));
            return true;
        }
        case EntryType::SymbolicLink:
            return Refuse(name, "symbolic links are not unpacked");
        case EntryType::Special:
            return Refuse(name, "not a file or folder");
        case EntryType::File:
            break;
        }
        // Bit 0 of the general-purpose flag marks encryption.
        if (info.flag & 1)
            return Refuse(name, "encrypted");
        // A subtraction avoids overflow: Inflate adds only entries that fit, so total_ never
        // exceeds maxTotalBytes. With 2 GiB allowed and 1.5 GiB written, a 600 MiB entry stops the
        // pass.
        if (info.uncompressed_size > limits_.maxTotalBytes - total_) {
            Stop("entry \"" + name + "\" of " + std::to_string(info.uncompressed_size)
                 + " bytes exceeds the size limit");
            return false;
        }
        // With the defaults, 600 MiB declared from 1 MiB compressed gives 600 MiB / 500 = 1.2 MiB,
        // at least 1 MiB, so it stops; entries of 1 MiB or less are exempt.
        if (info.uncompressed_size > limits_.ratioFloorBytes
            && info.uncompressed_size / limits_.maxRatio >= info.compressed_size) {
            Stop("entry \"" + name + "\" inflates more than " + std::to_string(limits_.maxRatio) + " times");
            return false;
        }

        std::tm dos{};
        dos.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
        dos.tm_min = static_cast<int>(info.tmu_date.tm_min);
        dos.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
        dos.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
        dos.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
        // minizip's date holds the full year and months counted from 0, so only the year is
        // shifted to std::tm's years since 1900.
        dos.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
        const EntryTimes times = ReadEntryTimes(dos, extra);
        return WriteFile(name, *steps, attributes, times, info);
    }

    bool WriteFile(const std::string& name, const std::vector<std::string>& steps, const EntryAttributes& attributes,
                   const EntryTimes& times, const unz_file_info64& info)
    {
        // Opens only the parent folders; the last step is the name the file is renamed to.
        const UniqueFd folder = OpenFolderSteps(root_, steps, steps.size() - 1);
        if (!folder.Valid())
            return Refuse(name, std::strerror(errno));
        const std::string temporary = TemporaryName();
        // Mode 0600 keeps the partial file private until fchmod sets the final mode; O_EXCL and
        // O_NOFOLLOW refuse any existing name or link.
        UniqueFd file(::openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               0600));
        if (!file.Valid())
            return Refuse(name, std::strerror(errno));

        const char* failure = Inflate(file.Get(), info);
        if (!failure) {
            // futimens takes the access time first, then the modification time.
            const timespec stamps[2] = {{times.accessed, 0}, {times.modified, 0}};
            ::futimens(file.Get(), stamps);
            // Close is checked because close can report a write that did not reach the file
            // system.
            if (::fchmod(file.Get(), attributes.mode) != 0 || !file.Close())
                failure = "cannot write";
        }
        // Both sides use one folder descriptor, so the rename stays in that folder and replaces
        // any file of the final name in one step.
        if (!failure && ::renameat(folder.Get(), temporary.c_str(), folder.Get(), steps.back().c_str()) != 0)
            failure = std::strerror(errno);
        if (failure) {
            // Does nothing when the file is already closed; removing the temporary leaves no half
            // file.
            file.Close();
            ::unlinkat(folder.Get(), temporary.c_str(), 0);
            return Refuse(name, failure);
        }
        return true;
    }

    // Inflates the current entry into `fd`; nullptr when complete and intact.
    const char* Inflate(int fd, const unz_file_info64& info)
    {
        // The destructor closes the entry on every early return.
        EntryData data(zip_);
        if (!data.Open())
            return "cannot read its data";
        char buffer[kInflatePiece];
        uint64_t written = 0;
        for (;;) {
            if (limits_.stop.stop_requested())
                return "the program closes";
            const int n = data.Read(buffer, sizeof buffer);
            if (n < 0)
                return "corrupt data";
            if (n == 0)
                break;
            written += static_cast<uint64_t>(n);
            // The reader stops at the declared size, so these hold only when
            // the checks on the declared sizes were bypassed.
            if (written > info.uncompressed_size || written > limits_.maxTotalBytes - total_)
                return "more data than declared";
            if (!WriteAll(fd, buffer, static_cast<size_t>(n)))
                return "cannot write";
        }
        // The checksum is checked only when all declared data was read, so a
        // short entry must be caught by its length.
        if (written != info.uncompressed_size)
            return "data ends early";
        if (data.Close() != UNZ_OK)
            return "checksum mismatch";
        // Only a complete entry adds to the total, so the bytes of a refused entry do not count
        // against later ones.
        total_ += written;
        return nullptr;
    }

    unzFile zip_;
    int root_;
    const std::string& archive_;
    const ExtractLimits& limits_;
    ExtractStats& stats_;
    uint64_t total_ = 0;
};

} // namespace

bool ExtractZip(const Text& archivePath, const Text& destinationFolder, const ExtractLimits& limits,
                ExtractStats* stats)
{
    const std::string archive = TextToUtf8(archivePath);
    ZipReader zip(archive);
    if (!zip.Get()) {
        Trace("update", "%s: not a zip archive", archive.c_str());
        return false;
    }
    const std::string destination = TextToUtf8(destinationFolder);
    // Every entry path is resolved relative to this descriptor for the whole pass.
    const UniqueFd root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.Valid()) {
        Trace("update", "cannot open %s: %s", destination.c_str(), std::strerror(errno));
        return false;
    }
    ExtractStats local;
    // A local stands in when the caller passes none, so Extraction always writes through a
    // reference.
    Extraction(zip.Get(), root.Get(), archive, limits, stats ? *stats : local).Run();
    return true;
}
