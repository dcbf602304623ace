/*
 * Builds zip archive bytes in memory. For each spec it appends a local header, name, extra field
 * and body, while a matching central directory record grows in a second string. The directory and
 * an end record then follow the last body. Bodies are raw-deflated with zlib or stored, and spec
 * fields can corrupt the CRC, scramble the body or change the declared size. Helpers build common
 * entry specs and an extended timestamp block, and write bytes to a file.
 */
#include "update/ZipWriter.h"

#include <fstream>
#include <zlib.h>

namespace {

// Little-endian; only the low 16 bits of v are written.
void Put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string RawDeflate(const std::string& data)
{
    z_stream z{};
    // Window bits -15 select raw deflate with no zlib header or checksum, the form zip method 8
    // stores; level 9, memory level 8.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus a margin lets one Z_FINISH call complete the stream without an output
    // loop; the string is then cut to total_out.
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

} // namespace

std::string BuildZip(const std::vector<ZipEntrySpec>& entries)
{
    std::string archive;
    std::string central;
    for (const ZipEntrySpec& e : entries) {
        std::string body = e.deflate ? RawDeflate(e.data) : e.data;
        // Scrambling starts a third of the way in and flips every second byte. For a 10-byte body
        // it touches offsets 3, 5, 7 and 9.
        if (e.brokenData)
            for (size_t i = body.size() / 3; i < body.size(); i += 2)
                body[i] = static_cast<char>(body[i] ^ 0x5A);
        // The CRC covers the uncompressed data and is computed before wrongCrc alters it.
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        if (e.wrongCrc)
            crc ^= 0xDEADBEEF;
        // declaredSize replaces only the uncompressed size; the compressed size stays the real
        // body length.
        const uint32_t size = e.declaredSize.value_or(static_cast<uint32_t>(e.data.size()));
        const uint16_t method = e.deflate ? 8 : 0;
        // Where this local header starts, stored later in the central record.
        const uint32_t offset = static_cast<uint32_t>(archive.size());

        // Local file header signature, then version needed 20.
        Put32(archive, 0x04034b50);
        Put16(archive, 20);
        Put16(archive, e.flags);
        Put16(archive, method);
        Put16(archive, e.dosTime);
        Put16(archive, e.dosDate);
        Put32(archive, crc);
        Put32(archive, static_cast<uint32_t>(body.size()));
        Put32(archive, size);
        Put16(archive, static_cast<uint32_t>(e.name.size()));
        Put16(archive, static_cast<uint32_t>(e.extra.size()));
        archive += e.name;
        archive += e.extra;
        archive += body;

        // The central record repeats the local fields and adds the host code, the external
        // attributes and the local header offset.
        Put32(central, 0x02014b50);
        Put16(central, e.versionMadeBy);
        Put16(central, 20);
        Put16(central, e.flags);
        Put16(central, method);
        Put16(central, e.dosTime);
        Put16(central, e.dosDate);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(body.size()));
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(e.name.size()));
        Put16(central, static_cast<uint32_t>(e.extra.size()));
        Put16(central, 0); // comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        Put32(central, e.externalAttributes);
        Put32(central, offset);
        central += e.name;
        central += e.extra;
    }
    // The central directory begins right after the last body.
    const uint32_t centralOffset = static_cast<uint32_t>(archive.size());
    archive += central;
    // End of central directory: two disk numbers of 0, the entry counts on this disk and in total,
    // the directory size and offset, and a zero comment length, 22 bytes in all.
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put32(archive, static_cast<uint32_t>(central.size()));
    Put32(archive, centralOffset);
    Put16(archive, 0);
    return archive;
}

ZipEntrySpec UnixFile(std::string name, std::string data, uint32_t mode)
{
    ZipEntrySpec e;
    e.name = std::move(name);
    e.data = std::move(data);
    // Regular-file type bits 0100000 plus the mode, shifted into the high 16 bits: mode 0644 gives
    // 0100644 << 16.
    e.externalAttributes = (0100000u | mode) << 16;
    return e;
}

ZipEntrySpec UnixSymlink(std::string name, std::string target)
{
    ZipEntrySpec e;
    e.name = std::move(name);
    // The link target is the entry data, stored uncompressed, with symbolic link type bits
    // 0120000.
    e.data = std::move(target);
    e.deflate = false;
    e.externalAttributes = 0120777u << 16;
    return e;
}

ZipEntrySpec WindowsFile(std::string name, std::string data, uint8_t dosAttributes)
{
    ZipEntrySpec e;
    e.name = std::move(name);
    e.data = std::move(data);
    // Host 0 in the high byte, so the low byte of externalAttributes is read as DOS attributes.
    e.versionMadeBy = 0x0014;
    e.externalAttributes = dosAttributes;
    return e;
}

std::string ExtendedTimestamp(uint32_t modified)
{
    std::string block;
    Put16(block, 0x5455);
    // Length 5: one flag byte, with only bit 0 (modification time) set, then the 4-byte time.
    Put16(block, 5);
    block.push_back(1);
    Put32(block, modified);
    return block;
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // True only if the file opened and every byte was written.
    return static_cast<bool>(out);
}
