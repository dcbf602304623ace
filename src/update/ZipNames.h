#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How the names and attributes of zip entries become places and files in the
// extraction folder. Zip libraries hand names over exactly as stored, so every
// rule that keeps an entry inside the folder lives here.

// Removes, until none applies, a drive prefix ("C:"), a leading '\' or '/',
// and everything up to and including the first "\..\", "\../", "/../" or
// "/..\". "..\..\Windows\evil.dll" becomes "Windows\evil.dll", "C:\tool\x.exe"
// becomes "tool\x.exe".
std::string CleanEntryName(std::string_view name);

// Splits a cleaned name at '/' and '\' into the folder steps below the
// extraction folder. Empty and "." steps are dropped. Nothing is returned when
// a ".." step remains, a step holds a NUL character, or no step is left, so a
// refused name never reaches the file system.
std::optional<std::vector<std::string>> EntryPathSteps(std::string_view cleanedName);

// What an entry is, from its host system and external attributes.
enum class EntryType { File, Folder, SymbolicLink, Special };

struct EntryAttributes {
    EntryType type = EntryType::File;
    bool readOnly = false;
    // Permission bits for the extracted file: the Unix owner/group/other
    // execute bits survive for entries made on Unix-like hosts, so a packaged
    // program can start.
    uint32_t mode = 0644;
};

// versionMadeBy: the zip field "version made by" (host code in the high byte).
// A name ending in '/' or '\' is a folder whatever the attributes say.
EntryAttributes ReadEntryAttributes(uint16_t versionMadeBy, uint32_t externalAttributes, std::string_view name);

// Modification and access times of an entry, seconds since 1970 (UTC).
struct EntryTimes {
    std::time_t modified = 0;
    std::time_t accessed = 0;
};

// The MS-DOS date and time fields (taken as local time) for both times, then
// replaced by the times of an extended timestamp block ("UT") in `extra` when
// one is present. Blocks that do not fit their declared sizes are ignored.
EntryTimes ReadEntryTimes(const std::tm& dosLocalTime, std::span<const uint8_t> extra);
