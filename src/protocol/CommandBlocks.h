#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The 64-byte blocks of every keyboard command, built afresh and zero-filled.
// Legacy blocks begin with report id 7 and go out as feature reports; framed
// blocks begin with the header BB AA 99 88 and go out as output reports.
inline constexpr size_t kCommandBlockSize = 64;
using CommandBlock = std::array<uint8_t, kCommandBlockSize>;

inline constexpr uint8_t kLegacyReportId = 0x07;
inline constexpr uint8_t kMacroSlotsTag = 0x88;
inline constexpr uint8_t kRemapTableTag = 0x99;
// Payload bytes one chunked data report carries: eight chunks of six.
inline constexpr size_t kChunkedPayloadSize = 48;
inline constexpr size_t kMacroSlotAreaSize = 768;
inline constexpr size_t kRemapTableSize = 48;

// The values of a light mode command. Only the low eight bits of each number
// are sent; mode is the layout's mode number, sent as mode - 1.
struct LightModeValues {
    int32_t mode = 1;
    int32_t brightness = 0;
    int32_t speed = 0;
    bool custom = false;    // the mode has the custom flag (legacy only)
    int32_t customSlot = 0; // 0 to 2, sent only for a custom mode
};

CommandBlock MacroSlotsBeginBlock();
CommandBlock MacroSlotsEndBlock();
CommandBlock RemapTableBeginBlock();
CommandBlock RemapTableEndBlock();

// One chunked data report: chunk k holds 07, the tag and payload bytes 6k to
// 6k + 5.
CommandBlock ChunkedDataBlock(uint8_t tag, std::span<const uint8_t, kChunkedPayloadSize> payload);
// The reports of a payload, 48 bytes each; a short last part is zero-filled.
std::vector<CommandBlock> ChunkedDataBlocks(uint8_t tag, std::span<const uint8_t> payload);

CommandBlock LegacyLightModeBlock(const LightModeValues& values);
CommandBlock FramedLightModeBlock(const LightModeValues& values);
CommandBlock CustomLightBeginBlock(int32_t customSlot);
CommandBlock CustomLightKeyBlock(uint32_t keyCode, bool lit);
CommandBlock CustomLightEndBlock(int32_t customSlot);
CommandBlock MusicLevelBlock(int32_t style, int32_t level);

CommandBlock LegacyFactoryResetBlock();
// The framed reset is two reports: the header with six AA bytes, then the
// header alone.
CommandBlock FramedFactoryResetFirstBlock();
CommandBlock FramedFactoryResetSecondBlock();
