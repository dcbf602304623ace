#pragma once

#include "device/KeyboardState.h"

#include <array>
#include <cstdint>
#include <span>

// The command decoder of an emulated keyboard: turns the reports it receives
// into KeyboardState, as the keyboard's firmware would. A legacy keyboard
// takes 64-byte feature reports with report id 7 (single commands and the
// bracketed macro-slot and remap-table streams of chunked data reports); a
// framed keyboard takes 65-byte output reports (report id 0, then BB AA 99 88
// and the command). Reports of the other generation count as unrecognised.
// Both answer the version request. Not thread-safe; the keyboard serialises.
class KeyboardFirmware {
public:
    KeyboardFirmware(KeyboardGeneration generation, int firmwareVersion);

    void OnFeatureReport(std::span<const uint8_t> report);
    void OnOutputReport(std::span<const uint8_t> report);
    // The 64-byte answer to a get-feature request for report 7: 07, then the
    // version as binary-coded decimal digits, high byte first.
    std::array<uint8_t, 64> VersionReply() const;

    const KeyboardState& State() const { return state_; }
    KeyboardGeneration Generation() const { return generation_; }

    // Pause encoded by a step timing byte: bits 4-0 count units of 10, 50,
    // 100 or 1000 ms (unit code in bits 6-5).
    static uint32_t StepDelayMs(uint8_t timing);
    // 205 -> 0x0205; values beyond four digits keep their last four.
    static uint16_t ToBcd(int value);

private:
    enum class Stream { None, MacroSlots, RemapTable };

    bool TakeChunkedData(std::span<const uint8_t> report, uint8_t tag);
    void EndMacroStream();
    void EndRemapStream();
    void OnCustomLight(std::span<const uint8_t> report);
    void OnFramedCommand(std::span<const uint8_t> command);
    void FactoryReset();

    KeyboardGeneration generation_;
    uint16_t bcdVersion_;
    KeyboardState state_;
    Stream stream_ = Stream::None;
    std::array<uint8_t, kMacroAreaSize> streamArea_{};
    size_t streamReports_ = 0;
    bool framedResetArmed_ = false;
};
