/*
 * Decodes the reports an emulated keyboard receives into KeyboardState. OnFeatureReport handles
 * legacy feature reports and dispatches on the command bytes after report id 7. Macro-slot and
 * remap-table uploads are streams: a begin marker opens one, chunked data reports fill
 * streamArea_, and the matching end marker parses the area into the state. OnOutputReport checks
 * the framed header and passes the command to OnFramedCommand, where a factory reset takes two
 * reports in a row. FactoryReset replaces the state but keeps its counters and drops any open
 * stream.
 */
#include "device/KeyboardFirmware.h"

#include <algorithm>

namespace {

constexpr size_t kBlockSize = 64;
constexpr uint8_t kLegacyReportId = 0x07;
constexpr uint8_t kMacroTag = 0x88;
constexpr uint8_t kRemapTag = 0x99;
constexpr size_t kChunkSize = 8;
constexpr size_t kChunkPayload = 6;
// Each 64-byte data report is eight 8-byte chunks (report id, tag, six payload bytes), so 64 / 8 *
// 6 = 48 payload bytes per report.
constexpr size_t kPayloadPerReport = kBlockSize / kChunkSize * kChunkPayload; // 48
// The 12 slots of 64 bytes make 768 bytes, and 768 / 48 gives 16 data reports.
constexpr size_t kMacroReports = kMacroAreaSize / kPayloadPerReport;           // 16
// One report's 48 payload bytes exactly fill kRemapPayloadSize.
constexpr size_t kRemapReports = 1;
constexpr std::array<uint8_t, 4> kFramedHeader{0xBB, 0xAA, 0x99, 0x88};

// Whether the command bytes after the report id begin with these.
bool Starts(std::span<const uint8_t> report, std::initializer_list<uint8_t> bytes)
{
    return std::equal(bytes.begin(), bytes.end(), report.begin() + 1);
}

// Slot layout: byte 2 is the key code and byte 3 the repeat count; from byte 4 come (usage,
// timing) pairs until a 0,0 pair or the slot ends, which allows at most 30 steps. Bytes 0-1 are
// not read.
MacroSlot ParseMacroSlot(std::span<const uint8_t, kMacroSlotSize> slot)
{
    MacroSlot parsed;
    parsed.keyCode = slot[2];
    parsed.repeatCount = slot[3];
    for (size_t i = 4; i + 1 < slot.size(); i += 2) {
        if (slot[i] == 0 && slot[i + 1] == 0)
            break;
        const uint8_t timing = slot[i + 1];
        // Bit 7 of the timing byte marks a release; for example, 0xA3 is a release with unit code
        // 1 (50 ms) times 3, which is 150 ms.
        parsed.steps.push_back({slot[i], timing, (timing & 0x80) != 0,
                                KeyboardFirmware::StepDelayMs(timing)});
    }
    return parsed;
}

} // namespace

KeyboardFirmware::KeyboardFirmware(KeyboardGeneration generation, int firmwareVersion)
    : generation_(generation), bcdVersion_(ToBcd(firmwareVersion))
{
}

uint16_t KeyboardFirmware::ToBcd(int value)
{
    uint16_t bcd = 0;
    // Negative values count as 0. Each of the four passes takes one decimal digit, so 205 becomes
    // 5, 0, 2, 0, giving 0x0205, and 12345 becomes 0x2345.
    value = std::max(value, 0);
    for (int shift = 0; shift < 16; shift += 4) {
        bcd = static_cast<uint16_t>(bcd | ((value % 10) << shift));
        value /= 10;
    }
    return bcd;
}

uint32_t KeyboardFirmware::StepDelayMs(uint8_t timing)
{
    static constexpr std::array<uint32_t, 4> kUnitMs{10, 50, 100, 1000};
    return kUnitMs[(timing >> 5) & 0x03] * (timing & 0x1F);
}

std::array<uint8_t, 64> KeyboardFirmware::VersionReply() const
{
    std::array<uint8_t, 64> reply{};
    reply[0] = kLegacyReportId;
    reply[1] = static_cast<uint8_t>(bcdVersion_ >> 8);
    reply[2] = static_cast<uint8_t>(bcdVersion_ & 0xFF);
    // Bytes 3-63 stay zero.
    return reply;
}

void KeyboardFirmware::OnFeatureReport(std::span<const uint8_t> report)
{
    // This check runs before the generation check, so a wrong size or id counts as unrecognised on
    // either generation.
    if (report.size() != kBlockSize || report[0] != kLegacyReportId) {
        ++state_.unrecognisedReports;
        return;
    }
    // Both generations accept the all-zero version request here.
    if (Starts(report, {0x02}) && std::all_of(report.begin() + 2, report.end(), [](uint8_t b) { return b == 0; }))
        return; // the version request; the answer comes with the get-feature request
    if (generation_ != KeyboardGeneration::Legacy) {
        ++state_.unrecognisedReports;
        return;
    }

    // A begin marker discards any unfinished stream of either kind and zeroes the buffer, so a
    // restarted upload fills from offset 0.
    if (Starts(report, {0x01, 0x23, 0x45, 0x67})) {
        stream_ = Stream::MacroSlots;
        streamArea_.fill(0);
        streamReports_ = 0;
    } else if (Starts(report, {0xAB, 0xCD, 0xEF, 0x00}) && stream_ == Stream::MacroSlots) {
        EndMacroStream();
    } else if (Starts(report, {0x76, 0x54, 0x32, 0x10})) {
        stream_ = Stream::RemapTable;
        streamArea_.fill(0);
        streamReports_ = 0;
    } else if (Starts(report, {0xFE, 0xDC, 0xBA, 0x00}) && stream_ == Stream::RemapTable) {
        EndRemapStream();
    } else if (report[1] == kMacroTag && stream_ == Stream::MacroSlots && streamReports_ < kMacroReports) {
        if (!TakeChunkedData(report, kMacroTag))
            ++state_.unrecognisedReports;
    } else if (report[1] == kRemapTag && stream_ == Stream::RemapTable && streamReports_ < kRemapReports) {
        if (!TakeChunkedData(report, kRemapTag))
            ++state_.unrecognisedReports;
    } else if (Starts(report, {0xFF, 0xFF})) {
        // Byte 3 holds the mode index, byte 4 the brightness, byte 5 the speed and byte 7 the
        // custom slot; byte 6 is not read.
        state_.light = {true, report[3], report[4], report[5], report[7]};
    } else if (Starts(report, {0x12, 0x34, 0x56, 0x78})) {
        OnCustomLight(report);
    } else if (Starts(report, {0x23, 0x45, 0x67, 0x89})) {
        state_.musicStyle = report[5];
        state_.musicLevel = report[6];
        ++state_.musicReports;
    } else if (Starts(report, {0xF0, 0xAA})) {
        FactoryReset();
    } else {
        ++state_.unrecognisedReports;
    }
}

bool KeyboardFirmware::TakeChunkedData(std::span<const uint8_t> report, uint8_t tag)
{
    // Every chunk must start with 07 and the tag; one bad chunk rejects the whole report and the
    // stream does not advance.
    for (size_t k = 0; k < kChunkSize; ++k)
        if (report[k * kChunkSize] != kLegacyReportId || report[k * kChunkSize + 1] != tag)
            return false;
    // Report n lands at offset n * 48; for example, the third report (streamReports_ 2) fills
    // bytes 96-143.
    const size_t base = streamReports_ * kPayloadPerReport;
    for (size_t k = 0; k < kChunkSize; ++k)
        std::copy_n(report.begin() + static_cast<std::ptrdiff_t>(k * kChunkSize + 2), kChunkPayload,
                    streamArea_.begin() + static_cast<std::ptrdiff_t>(base + k * kChunkPayload));
    ++streamReports_;
    return true;
}

void KeyboardFirmware::EndMacroStream()
{
    // Slots that no data report reached stay zero and so parse with key code 0, which marks an
    // empty slot.
    state_.macroArea = streamArea_;
    for (size_t slot = 0; slot < kMacroSlotCount; ++slot)
        state_.macroSlots[slot] = ParseMacroSlot(
            std::span<const uint8_t, kMacroSlotSize>(state_.macroArea.data() + slot * kMacroSlotSize,
                                                     kMacroSlotSize));
    ++state_.macroUploads;
    stream_ = Stream::None;
}

void KeyboardFirmware::EndRemapStream()
{
    // Bytes 0-11 hold the key codes and bytes 12-23 their values; entries with key code 0 are
    // skipped. For example, payload[0] = 0x04 and payload[12] = 0x05 give the entry {4, 5}.
    std::copy_n(streamArea_.begin(), kRemapPayloadSize, state_.remapPayload.begin());
    state_.remapTable.clear();
    for (size_t n = 0; n < kRemapEntryCount; ++n)
        if (state_.remapPayload[n] != 0)
            state_.remapTable.push_back({state_.remapPayload[n], state_.remapPayload[kRemapEntryCount + n]});
    ++state_.remapUploads;
    stream_ = Stream::None;
}

void KeyboardFirmware::OnCustomLight(std::span<const uint8_t> report)
{
    // Key 0x00 starts editing the slot in byte 7 and 0xFE ends it, with the same range check; any
    // other key sets that key's lit flag in the slot being edited from byte 6.
    const uint8_t key = report[5];
    if (key == 0x00 || key == 0xFE) {
        const uint8_t slot = report[7];
        if (slot >= kCustomSlotCount) {
            ++state_.unrecognisedReports;
            return;
        }
        // An end marker clears editing whichever slot byte 7 names.
        state_.editingCustomSlot = key == 0x00 ? slot : -1;
        return;
    }
    if (state_.editingCustomSlot < 0) {
        ++state_.unrecognisedReports;
        return;
    }
    state_.customSlotKeys[static_cast<size_t>(state_.editingCustomSlot)][key] = report[6] != 0;
}

void KeyboardFirmware::OnOutputReport(std::span<const uint8_t> report)
{
    // A framed report is 65 bytes: id 0, then BB AA 99 88, leaving a 60-byte command.
    const bool framed = report.size() == kBlockSize + 1 && report[0] == 0 &&
                        std::equal(kFramedHeader.begin(), kFramedHeader.end(), report.begin() + 1);
    if (!framed || generation_ != KeyboardGeneration::Framed) {
        ++state_.unrecognisedReports;
        return;
    }
    OnFramedCommand(report.subspan(1 + kFramedHeader.size()));
}

void KeyboardFirmware::OnFramedCommand(std::span<const uint8_t> command)
{
    const auto allEqual = [](std::span<const uint8_t> bytes, uint8_t value) {
        return std::all_of(bytes.begin(), bytes.end(), [value](uint8_t b) { return b == value; });
    };
    // The factory reset is two reports: six AA bytes, then an empty command.
    const bool armed = framedResetArmed_;
    framedResetArmed_ = false;
    // This is tested before the light branch, so six AA bytes arm the reset rather than set a
    // light mode.
    if (allEqual(command.first(6), 0xAA)) {
        framedResetArmed_ = true;
    } else if (allEqual(command, 0x00)) {
        if (armed)
            FactoryReset();
        else
            ++state_.unrecognisedReports;
    } else if (command[0] == 0xAA) {
        // The light command is AA, mode index, brightness, speed; the custom slot becomes 0.
        state_.light = {true, command[1], command[2], command[3], 0};
    } else {
        ++state_.unrecognisedReports;
    }
}

void KeyboardFirmware::FactoryReset()
{
    // The fresh state also sets editingCustomSlot back to -1, and dropping the stream means an
    // interrupted upload must start again from its begin marker.
    KeyboardState fresh;
    fresh.macroUploads = state_.macroUploads;
    fresh.remapUploads = state_.remapUploads;
    fresh.musicReports = state_.musicReports;
    fresh.factoryResets = state_.factoryResets + 1;
    fresh.unrecognisedReports = state_.unrecognisedReports;
    state_ = std::move(fresh);
    stream_ = Stream::None;
}
