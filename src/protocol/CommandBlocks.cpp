/*
 * Builds fixed-size command blocks for the keyboard. Each block starts zero-filled, and a leading
 * byte sequence is copied in, either from offset 0 or after a four-byte header that the framed
 * blocks share. Large payloads are cut into parts. Each part becomes one block of eight-byte rows,
 * and each row repeats the report id and a tag before six payload bytes.
 */
#include "protocol/CommandBlocks.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The bytes are copied from offset 0 and the rest stays zero. The list must fit in a block.
CommandBlock Block(std::initializer_list<uint8_t> leading)
{
    CommandBlock block{};
    std::copy(leading.begin(), leading.end(), block.begin());
    return block;
}

// Keeps the low eight bits, so 0x1234 gives 0x34.
uint8_t Low(int64_t value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

constexpr uint8_t kFramedHeader[] = {0xBB, 0xAA, 0x99, 0x88};

// The header fills bytes 0 to 3 and the command starts at byte 4. An empty command leaves the
// header alone.
CommandBlock FramedBlock(std::initializer_list<uint8_t> command)
{
    CommandBlock block{};
    std::copy(std::begin(kFramedHeader), std::end(kFramedHeader), block.begin());
    std::copy(command.begin(), command.end(), block.begin() + 4);
    return block;
}

} // namespace

CommandBlock MacroSlotsBeginBlock()
{
    return Block({kLegacyReportId, 0x01, 0x23, 0x45, 0x67});
}

CommandBlock MacroSlotsEndBlock()
{
    return Block({kLegacyReportId, 0xAB, 0xCD, 0xEF, 0x00});
}

CommandBlock RemapTableBeginBlock()
{
    return Block({kLegacyReportId, 0x76, 0x54, 0x32, 0x10});
}

CommandBlock RemapTableEndBlock()
{
    return Block({kLegacyReportId, 0xFE, 0xDC, 0xBA, 0x00});
}

// Row k fills bytes 8k to 8k+7: the report id, the tag, then payload bytes 6k to 6k+5. The eight
// rows read 48 payload bytes.
CommandBlock ChunkedDataBlock(uint8_t tag, std::span<const uint8_t, kChunkedPayloadSize> payload)
{
    CommandBlock block{};
    for (size_t k = 0; k < 8; ++k) {
        block[8 * k] = kLegacyReportId;
        block[8 * k + 1] = tag;
        std::copy_n(payload.begin() + 6 * k, 6, block.begin() + 8 * k + 2);
    }
    return block;
}

// An empty payload gives no blocks. The last part is padded with zeros, so a payload one byte
// longer than a part gives two blocks, the second holding that byte followed by zeros.
std::vector<CommandBlock> ChunkedDataBlocks(uint8_t tag, std::span<const uint8_t> payload)
{
    std::vector<CommandBlock> blocks;
    for (size_t base = 0; base < payload.size(); base += kChunkedPayloadSize) {
        std::array<uint8_t, kChunkedPayloadSize> part{};
        const size_t count = std::min(kChunkedPayloadSize, payload.size() - base);
        std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(base), count, part.begin());
        blocks.push_back(ChunkedDataBlock(tag, part));
    }
    return blocks;
}

// Mode is sent less one, so mode 3 becomes 0x02. The custom slot byte is filled only when custom
// is set and is 0 otherwise.
CommandBlock LegacyLightModeBlock(const LightModeValues& values)
{
    return Block({kLegacyReportId, 0xFF, 0xFF, Low(int64_t{values.mode} - 1), Low(values.brightness),
                  Low(values.speed), 0x00, values.custom ? Low(values.customSlot) : uint8_t{0}});
}

// The same mode, less one, with brightness and speed after the command byte, and no custom slot.
CommandBlock FramedLightModeBlock(const LightModeValues& values)
{
    return FramedBlock({0xAA, Low(int64_t{values.mode} - 1), Low(values.brightness), Low(values.speed)});
}

CommandBlock CustomLightBeginBlock(int32_t customSlot)
{
    return Block({kLegacyReportId, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, Low(customSlot)});
}

// The key code is cut to its low byte. lit becomes 1 or 0.
CommandBlock CustomLightKeyBlock(uint32_t keyCode, bool lit)
{
    return Block({kLegacyReportId, 0x12, 0x34, 0x56, 0x78, Low(keyCode), lit ? uint8_t{1} : uint8_t{0}});
}

CommandBlock CustomLightEndBlock(int32_t customSlot)
{
    return Block({kLegacyReportId, 0x12, 0x34, 0x56, 0x78, 0xFE, 0x00, Low(customSlot)});
}

CommandBlock MusicLevelBlock(int32_t style, int32_t level)
{
    return Block({kLegacyReportId, 0x23, 0x45, 0x67, 0x89, Low(style), Low(level)});
}

CommandBlock LegacyFactoryResetBlock()
{
    return Block({kLegacyReportId, 0xF0, 0xAA});
}

CommandBlock FramedFactoryResetFirstBlock()
{
    return FramedBlock({0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA});
}

CommandBlock FramedFactoryResetSecondBlock()
{
    return FramedBlock({});
}
