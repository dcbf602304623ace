/*
 * Turns a zip entry's stored name, attribute fields and extra field into a path below the
 * extraction folder, an entry kind with permission bits, and two timestamps. CleanEntryName strips
 * prefixes and climbing sequences, and EntryPathSteps then splits the result and refuses whatever
 * can still leave the folder; the attribute and time readers depend on each other's output in no
 * way.
 */
#include "update/ZipNames.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace {

// Host codes whose external attributes carry MS-DOS attribute bits in their
// low byte: MS-DOS/FAT (0), classic Mac (7), NTFS (11) and VFAT (14).
bool HasDosAttributes(uint8_t host)
{
    return host == 0 || host == 7 || host == 11 || host == 14;
}

size_t FirstClimb(std::string_view name)
{
    // Each pattern is four characters long, which is why CleanEntryName removes climb + 4.
    static constexpr std::array<std::string_view, 4> kClimbs = {"\\..\\", "\\../", "/../", "/..\\"};
    size_t first = std::string_view::npos;
    for (std::string_view climb : kClimbs)
        first = std::min(first, name.find(climb));
    return first;
}

} // namespace

std::string CleanEntryName(std::string_view name)
{
    for (;;) {
        // Each pass removes one thing and starts over. "/C:/a/../b" loses '/', then "C:", then
        // '/', then everything through "/../", leaving "b". Any character before ':' counts, so
        // "x:y" becomes "y".
        if (name.size() >= 2 && name[1] == ':') {
            name.remove_prefix(2);
            continue;
        }
        if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
            name.remove_prefix(1);
            continue;
        }
        const size_t climb = FirstClimb(name);
        // "../a" has no separator before the dots, so it stays here and EntryPathSteps refuses its
        // ".." step.
        if (climb != std::string_view::npos) {
            name.remove_prefix(climb + 4);
            continue;
        }
        return std::string(name);
    }
}

std::optional<std::vector<std::string>> EntryPathSteps(std::string_view cleanedName)
{
    std::vector<std::string> steps;
    size_t start = 0;
    // Uses <= so that a trailing separator yields a last empty step, which is dropped: "a//./b/"
    // gives "a" and "b".
    while (start <= cleanedName.size()) {
        size_t end = cleanedName.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = cleanedName.size();
        const std::string_view step = cleanedName.substr(start, end - start);
        // A NUL would end the name early at the system call, and "..\0x"
        // would climb after all.
        if (step == ".." || step.find('\0') != std::string_view::npos)
            return std::nullopt;
        if (!step.empty() && step != ".")
            steps.emplace_back(step);
        start = end + 1;
    }
    // A name that reduces to nothing, such as "/" or ".", would be the folder itself.
    if (steps.empty())
        return std::nullopt;
    return steps;
}

EntryAttributes ReadEntryAttributes(uint16_t versionMadeBy, uint32_t externalAttributes, std::string_view name)
{
    EntryAttributes a;
    // The host code sits in the high byte; for non-DOS hosts the Unix mode is the high 16 bits of
    // the external attributes.
    const uint8_t host = static_cast<uint8_t>(versionMadeBy >> 8);
    if (HasDosAttributes(host)) {
        // 0x01 is the MS-DOS read-only bit and 0x10 the directory bit; these hosts keep the
        // default mode 0644.
        a.readOnly = (externalAttributes & 0x01) != 0;
        if (externalAttributes & 0x10)
            a.type = EntryType::Folder;
    } else {
        const uint32_t unixMode = externalAttributes >> 16;
        switch (unixMode & S_IFMT) {
        case S_IFDIR:
            a.type = EntryType::Folder;
            break;
        case S_IFLNK:
            a.type = EntryType::SymbolicLink;
            break;
        case 0:       // writers that store no file type
        case S_IFREG:
            break;
        default:
            a.type = EntryType::Special;
            break;
        }
        // A writer that stores no mode at all leaves every bit clear; that is
        // not a read-only file.
        if (unixMode != 0)
            a.readOnly = (unixMode & S_IWUSR) == 0;
        // Mode 0100555 is a regular file with owner write clear, so read-only; the execute bits
        // give 0755, and the read-only step below makes it 0555.
        a.mode |= unixMode & (S_IXUSR | S_IXGRP | S_IXOTH);
    }
    if (!name.empty() && (name.back() == '/' || name.back() == '\\') && a.type == EntryType::File)
        a.type = EntryType::Folder;
    if (a.readOnly)
        a.mode &= ~static_cast<uint32_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    // Folders always get 0755, whatever read-only or execute bits said.
    if (a.type == EntryType::Folder)
        a.mode = 0755;
    return a;
}

EntryTimes ReadEntryTimes(const std::tm& dosLocalTime, std::span<const uint8_t> extra)
{
    std::tm local = dosLocalTime;
    local.tm_isdst = -1;
    // tm_isdst -1 lets mktime decide on daylight saving; a time it cannot represent becomes 0.
    std::time_t dos = std::mktime(&local);
    if (dos == static_cast<std::time_t>(-1))
        dos = 0;
    EntryTimes times{dos, dos};

    size_t at = 0;
    // Each block is a little-endian tag and size followed by that many bytes; the walk ends at the
    // first block that runs past the end.
    while (at + 4 <= extra.size()) {
        const uint16_t tag = static_cast<uint16_t>(extra[at] | extra[at + 1] << 8);
        const size_t size = static_cast<size_t>(extra[at + 2] | extra[at + 3] << 8);
        const size_t data = at + 4;
        if (data + size > extra.size())
            break;
        if (tag == 0x5455 && size >= 1) { // "UT": flags, then the times the flags name
            const uint8_t flags = extra[data];
            size_t field = data + 1;
            // Reads one little-endian 32-bit time if it fits in the block; otherwise the target
            // keeps the DOS time.
            auto next = [&](std::time_t& target) {
                if (field + 4 > data + size)
                    return;
                const uint32_t t = static_cast<uint32_t>(extra[field]) | static_cast<uint32_t>(extra[field + 1]) << 8
                                   | static_cast<uint32_t>(extra[field + 2]) << 16
                                   | static_cast<uint32_t>(extra[field + 3]) << 24;
                target = static_cast<std::time_t>(t);
                field += 4;
            };
            if (flags & 0x01)
                next(times.modified);
            if (flags & 0x02)
                next(times.accessed);
            // Only the first UT block is used.
            break;
        }
        at = data + size;
    }
    return times;
}
