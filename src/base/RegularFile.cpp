/*
 * Opens a path as a read-only descriptor only when both a stat of the name and an fstat of the
 * opened descriptor show a regular file within the caller's byte limit, and reads it whole with
 * pread. Open records the reason for a refusal in the returned object; ReadAll then either fills
 * the bytes or returns that refusal. ReadRegularFile and CheckRegularFile are the one-step forms.
 * A RegularFile owns its descriptor, which can be moved but not copied.
 */
#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

FileRefusal RefusalOfErrno(int error)
{
    // A missing file or a missing folder of the path is Missing; every other errno, EACCES for
    // one, is Unreadable.
    return error == ENOENT || error == ENOTDIR ? FileRefusal::Missing : FileRefusal::Unreadable;
}

FileRefusal CheckStat(const struct stat& info, uint64_t maxBytes)
{
    if (!S_ISREG(info.st_mode))
        return FileRefusal::NotRegular;
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        return FileRefusal::TooLarge;
    return FileRefusal::None;
}

} // namespace

const char* DescribeFileRefusal(FileRefusal refusal)
{
    switch (refusal) {
    case FileRefusal::None: return "readable";
    case FileRefusal::Missing: return "missing";
    case FileRefusal::NotRegular: return "not a regular file";
    case FileRefusal::TooLarge: return "larger than allowed";
    case FileRefusal::Unreadable: return "cannot be read";
    }
    return "cannot be read";
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// The source is left at -1, so its destructor closes nothing.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), refusal_(other.refusal_), size_(other.size_),
      maxBytes_(other.maxBytes_)
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor already held is closed before the other one is taken over.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        refusal_ = other.refusal_;
        size_ = other.size_;
        maxBytes_ = other.maxBytes_;
    }
    return *this;
}

RegularFile RegularFile::Open(const std::string& utf8Path, uint64_t maxBytes)
{
    RegularFile file;
    file.maxBytes_ = maxBytes;
    struct stat info {};
    // The type is looked at before the open as well: opening some devices
    // has effects of its own.
    if (utf8Path.empty() || ::stat(utf8Path.c_str(), &info) != 0) {
        // An empty path counts as missing without any system call.
        file.refusal_ = utf8Path.empty() ? FileRefusal::Missing : RefusalOfErrno(errno);
        return file;
    }
    if ((file.refusal_ = CheckStat(info, maxBytes)) != FileRefusal::None)
        return file;
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file.refusal_ = RefusalOfErrno(errno);
        return file;
    }
    // The name may have been given to something else since the stat.
    if (::fstat(fd, &info) != 0 || (file.refusal_ = CheckStat(info, maxBytes)) != FileRefusal::None) {
        // A failed fstat leaves refusal_ at None, so it is set to Unreadable here.
        if (file.refusal_ == FileRefusal::None)
            file.refusal_ = FileRefusal::Unreadable;
        ::close(fd);
        return file;
    }
    file.fd_ = fd;
    file.size_ = static_cast<uint64_t>(info.st_size);
    return file;
}

FileRefusal RegularFile::ReadAll(std::string& bytes)
{
    bytes.clear();
    if (fd_ < 0)
        return refusal_;
    bytes.resize(static_cast<size_t>(size_));
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // Read one byte past the expected end to see whether the file grew.
            if (bytes.size() >= maxBytes_ + 1)
                break;
            bytes.resize(std::min<uint64_t>(maxBytes_ + 1, bytes.size() + 65536));
        }
        // pread reads at offset got, so the descriptor's own position plays no part.
        const ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return FileRefusal::Unreadable;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    // A file that shrank since the open ends early, and bytes is cut to what was read.
    bytes.resize(got);
    if (got > maxBytes_) {
        bytes.clear();
        return FileRefusal::TooLarge;
    }
    return FileRefusal::None;
}

FileRefusal ReadRegularFile(const std::string& utf8Path, uint64_t maxBytes, std::string& bytes)
{
    bytes.clear();
    RegularFile file = RegularFile::Open(utf8Path, maxBytes);
    return file.ReadAll(bytes);
}

FileRefusal CheckRegularFile(const std::string& utf8Path, uint64_t maxBytes)
{
    // The temporary closes its descriptor at once; only the refusal is kept.
    return RegularFile::Open(utf8Path, maxBytes).Refusal();
}
