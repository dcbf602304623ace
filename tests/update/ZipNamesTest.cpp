/*
 * Tests the name and header helpers that extraction relies on. CleanEntryName strips drives,
 * leading roots and climbs, and EntryPathSteps splits a cleaned name into steps or refuses it.
 * ReadEntryAttributes maps the host code and external attributes to a type and mode, and
 * ReadEntryTimes takes times from the DOS fields or an extended timestamp block. Block, Le32 and
 * Bytes assemble the little-endian extra-field bytes for the time test.
 */
#include "update/ZipNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ZipNames, CleaningDropsDrivesRootsAndClimbs)
{
    // Everything up to the last climb that follows a separator is dropped, with either separator
    // counted, so "a/..\\b" gives "b". A name that merely starts with ".." keeps it for
    // EntryPathSteps to refuse.
    const std::pair<const char*, const char*> cases[] = {
        {"..\\..\\Windows\\evil.dll", "Windows\\evil.dll"},
        {"C:\\tool\\x.exe", "tool\\x.exe"},
        {"../../x", "x"},
        {"/abs/x", "abs/x"},
        {"\\\\server\\share\\x", "server\\share\\x"},
        {"C:/D:/x", "x"},
        {"a/b/../c", "c"},
        {"a\\../b", "b"},
        {"a/..\\b", "b"},
        {"plain/name.txt", "plain/name.txt"},
        {"..", ".."},     // left for the path rule to refuse
        {"../x", "../x"}, // no separator before the climb
        {"", ""},
    };
    for (const auto& [raw, cleaned] : cases)
        EXPECT_EQ(CleanEntryName(raw), cleaned) << raw;
}

TEST(ZipNames, PathStepsStayBelowTheFolderOrAreRefused)
{
    using Steps = std::vector<std::string>;
    // Both separators split, and empty and "." steps vanish. Any ".." step, an empty result or an
    // embedded NUL refuses the whole name, while "..." and "..a" are ordinary names.
    const std::pair<std::string, std::optional<Steps>> cases[] = {
        {"Windows\\evil.dll", Steps{"Windows", "evil.dll"}},
        {"a//b/./c", Steps{"a", "b", "c"}},
        {"dir/", Steps{"dir"}},
        {"../x", std::nullopt},
        {"a/../x", std::nullopt},
        {"a\\..", std::nullopt},
        {"..", std::nullopt},
        {"", std::nullopt},
        {"./", std::nullopt},
        {std::string("..\0x", 4), std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"...", Steps{"..."}},
        {"..a", Steps{"..a"}},
    };
    for (const auto& [name, steps] : cases)
        EXPECT_EQ(EntryPathSteps(name), steps) << name;
}

TEST(ZipNames, AttributesFollowTheHostThatMadeTheEntry)
{
    struct Case {
        uint16_t madeBy;
        uint32_t external;
        const char* name;
        EntryType type;
        uint32_t mode;
    };
    // The high byte of madeBy is the host. For 0x03 the mode comes from the top 16 bits: 0700
    // comes back as 0744 and a zero mode as 0644. The other rows read attributes from the low
    // byte, where 0x10 or a trailing separator makes a folder.
    const Case cases[] = {
        {0x031E, 0100755u << 16, "run.sh", EntryType::File, 0755},
        {0x031E, 0100700u << 16, "run.sh", EntryType::File, 0744},
        {0x031E, 0100644u << 16, "a.txt", EntryType::File, 0644},
        {0x031E, 0100444u << 16, "ro.txt", EntryType::File, 0444},
        {0x031E, 0040755u << 16, "dir", EntryType::Folder, 0755},
        {0x031E, 0120777u << 16, "link", EntryType::SymbolicLink, 0},
        {0x031E, 0010644u << 16, "fifo", EntryType::Special, 0644},
        {0x031E, 0, "nomode", EntryType::File, 0644},
        {0x0014, 0x20, "win.exe", EntryType::File, 0644}, // no execute bits from Windows
        {0x0014, 0x21, "ro.exe", EntryType::File, 0444},
        {0x0B14, 0x10, "ntfsdir", EntryType::Folder, 0755},
        {0x0014, 0x20, "slash/", EntryType::Folder, 0755},
        {0x0014, 0x20, "back\\", EntryType::Folder, 0755},
    };
    for (const Case& c : cases) {
        const EntryAttributes a = ReadEntryAttributes(c.madeBy, c.external, c.name);
        EXPECT_EQ(a.type, c.type) << c.name;
        if (c.type != EntryType::SymbolicLink) {
            EXPECT_EQ(a.mode, c.mode) << c.name;
        }
    }
}

// One zip extra-field block: a 16-bit tag and a 16-bit data length, both little-endian, then the
// data.
std::string Block(uint16_t tag, const std::string& data)
{
    std::string b;
    b.push_back(static_cast<char>(tag & 0xFF));
    b.push_back(static_cast<char>(tag >> 8));
    b.push_back(static_cast<char>(data.size() & 0xFF));
    b.push_back(static_cast<char>(data.size() >> 8));
    return b + data;
}

std::string Le32(uint32_t v)
{
    // Little-endian: 1000000 is 0x000F4240 and is written as 40 42 0F 00.
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::span<const uint8_t> Bytes(const std::string& s)
{
    // A view into s without a copy, so s must outlive the span.
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(ZipNames, TimesComeFromTheDosFieldsUnlessAnExtendedStampIsThere)
{
    std::tm dos{};
    dos.tm_year = 2024 - 1900;
    dos.tm_mon = 0;
    dos.tm_mday = 2;
    dos.tm_hour = 3;
    std::tm copy = dos;
    copy.tm_isdst = -1;
    // mktime on a copy with tm_isdst -1 gives the local reading of the DOS fields, the fallback
    // for both times.
    const std::time_t local = std::mktime(&copy);

    EXPECT_EQ(ReadEntryTimes(dos, {}).modified, local);
    EXPECT_EQ(ReadEntryTimes(dos, {}).accessed, local);

    // Another block first, then "UT" with modification and access times.
    const std::string both =
        Block(0x000A, std::string(8, '\0')) + Block(0x5455, std::string("\x03", 1) + Le32(1000000) + Le32(2000000));
    // Flag byte 3 sets bits 0 and 1, so both times follow it, and the reader must skip the
    // unrelated first block to find them.
    EXPECT_EQ(ReadEntryTimes(dos, Bytes(both)).modified, 1000000);
    EXPECT_EQ(ReadEntryTimes(dos, Bytes(both)).accessed, 2000000);

    // Central-directory form: all flags set but only the modification time.
    const std::string central = Block(0x5455, std::string("\x07", 1) + Le32(1234567));
    EXPECT_EQ(ReadEntryTimes(dos, Bytes(central)).modified, 1234567);
    // Only the modification time is present, so the access time falls back to the DOS value
    // despite its flag bit.
    EXPECT_EQ(ReadEntryTimes(dos, Bytes(central)).accessed, local);

    // A block that claims more bytes than the field holds is ignored.
    std::string lying = Block(0x5455, std::string("\x01", 1) + Le32(99));
    // Byte 2 is the low byte of the block length: 40 is claimed while only 5 bytes follow.
    lying[2] = 40;
    EXPECT_EQ(ReadEntryTimes(dos, Bytes(lying)).modified, local);
}

} // namespace
