#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writes zip archives byte by byte, so that tests can build exactly the
// hostile archives a zip library would refuse to make: names that climb out,
// symbolic links, lying sizes, broken checksums and data.
struct ZipEntrySpec {
    std::string name;
    std::string data;
    bool deflate = true;
    // Host code in the high byte: 3 Unix, 0 MS-DOS/Windows.
    uint16_t versionMadeBy = 0x031E;
    uint32_t externalAttributes = 0100644u << 16;
    std::string extra; // both headers
    uint16_t dosTime = 0;
    uint16_t dosDate = (44 << 9) | (1 << 5) | 1; // 2024-01-01
    uint16_t flags = 0;
    std::optional<uint32_t> declaredSize; // instead of the real uncompressed size
    bool wrongCrc = false;
    bool brokenData = false; // the compressed bytes are scrambled
};

std::string BuildZip(const std::vector<ZipEntrySpec>& entries);

// Shorthands.
ZipEntrySpec UnixFile(std::string name, std::string data, uint32_t mode = 0644);
ZipEntrySpec UnixSymlink(std::string name, std::string target);
ZipEntrySpec WindowsFile(std::string name, std::string data, uint8_t dosAttributes = 0x20);

// An extended timestamp block ("UT") with a modification time.
std::string ExtendedTimestamp(uint32_t modified);

bool WriteBytes(const std::string& path, const std::string& bytes);
