#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

enum class KeyboardGeneration {
    Legacy, // commands in feature reports with report id 7
    Framed, // commands in output reports whose data begin BB AA 99 88
};

inline constexpr size_t kMacroSlotCount = 12;
inline constexpr size_t kMacroSlotSize = 64;
inline constexpr size_t kMacroAreaSize = kMacroSlotCount * kMacroSlotSize;
inline constexpr size_t kRemapPayloadSize = 48;
inline constexpr size_t kRemapEntryCount = 12;
inline constexpr size_t kCustomSlotCount = 3;

// One step of a macro slot: a key press or release and the pause after it.
struct MacroStep {
    uint8_t usage = 0;
    uint8_t timing = 0; // the timing byte as received
    bool release = false;
    uint32_t delayMs = 0;
};

struct MacroSlot {
    uint8_t keyCode = 0; // 0: the slot is empty
    uint8_t repeatCount = 0;
    std::vector<MacroStep> steps;
};

struct RemapEntry {
    uint8_t keyCode = 0;
    uint8_t value = 0;
};

struct LightState {
    bool set = false; // a light mode command arrived since the last reset
    uint8_t modeIndex = 0; // as sent: the layout's mode number minus one
    uint8_t brightness = 0;
    uint8_t speed = 0;
    uint8_t customSlot = 0;
};

// What the emulated keyboard has taken in from its commands.
struct KeyboardState {
    // Macro slots and remap table take effect when their stream ends.
    std::array<uint8_t, kMacroAreaSize> macroArea{};
    std::array<MacroSlot, kMacroSlotCount> macroSlots{};
    std::array<uint8_t, kRemapPayloadSize> remapPayload{};
    std::vector<RemapEntry> remapTable; // entries with a key code, in table order

    LightState light;

    // Per-key lit flags of the custom light slots, by key code.
    std::array<std::map<uint8_t, bool>, kCustomSlotCount> customSlotKeys{};
    int editingCustomSlot = -1; // between a custom light begin and its end

    uint8_t musicStyle = 0;
    uint8_t musicLevel = 0;

    // Counters survive a factory reset, so tests can see that one happened.
    int macroUploads = 0;
    int remapUploads = 0;
    int musicReports = 0;
    int factoryResets = 0;
    // Reports the keyboard did not understand (foreign generation, malformed,
    // out of sequence).
    int unrecognisedReports = 0;
};
