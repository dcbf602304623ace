#pragma once

#include "protocol/CommandBlocks.h"

#include <cstdint>
#include <span>
#include <stop_token>

class HidDeviceManager;

enum class CommandGeneration {
    Legacy, // device types below 200
    Framed, // device types from 200 on
};

CommandGeneration GenerationForDeviceType(int32_t deviceType);

// Sends the commands to one keyboard: the device position in the device
// manager's list and the keyboard's device type, which picks the generation
// of the commands that exist in both. Transfers to an absent keyboard send
// nothing and the commands go on as if they had been sent; no command checks
// an answer. Holds no state beyond its target, so any thread may use its own.
//
// A worker task hands in its stop token: once a stop is requested, the paced
// commands end their wait at once and send nothing more, so a stream stops
// between two whole reports (the keyboard drops a stream without its end).
class KeyboardCommands {
public:
    KeyboardCommands(HidDeviceManager& devices, int32_t deviceType, int devicePosition, std::stop_token stop = {});

    CommandGeneration Generation() const { return generation_; }
    const std::stop_token& StopToken() const { return stop_; }

    // Begin, the 16 data reports of the 768-byte slot area, end.
    void SendMacroSlots(std::span<const uint8_t, kMacroSlotAreaSize> slotArea);
    // Begin, one data report of the 48-byte table, end.
    void SendRemapTable(std::span<const uint8_t, kRemapTableSize> table);

    // Legacy or framed by the device type; a framed keyboard gets no slot.
    void SendLightMode(const LightModeValues& values);
    // The legacy light mode whatever the device type (a custom slot change).
    void SendLegacyLightMode(const LightModeValues& values);
    void SendCustomLightBegin(int32_t customSlot);
    // Nothing is sent for key code 0 (a click beside the keys).
    void SendCustomLightKey(uint32_t keyCode, bool lit);
    void SendCustomLightEnd(int32_t customSlot);
    // Unpaced: the audio loop sends one per captured packet.
    void SendMusicLevel(int32_t style, int32_t level);

    // The single reports of a factory reset; FactoryReset adds the waits.
    void SendLegacyFactoryReset();
    void SendFramedFactoryReset(const CommandBlock& block);

private:
    void SendPaced(const CommandBlock& block);
    // An output report (framed commands), unless a stop was requested.
    void Write(const CommandBlock& block);

    HidDeviceManager& devices_;
    CommandGeneration generation_;
    int position_;
    std::stop_token stop_;
};
