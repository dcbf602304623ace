#pragma once

#include "protocol/CommandBlocks.h"
#include "store/ProfileRecords.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

class KeyboardCommands;
class ProfileDatabase;

// The key map of one profile and Fn layer as the legacy keyboard takes it:
// twelve 64-byte macro slots that carry macros and built-in shortcuts, and a
// remap table of up to twelve keys with a one-byte value each.
//
// Macro slot: bytes 0 and 1 zero, byte 2 the key code, byte 3 the repeat
// count, then up to 30 steps of two bytes (HID usage, timing byte). Timing
// byte: bit 7 set for a release, bits 6-5 the unit code, bits 4-0 the count
// of units to wait after the step.
//
// Remap table: key codes in bytes 0..11, their values in bytes 12..23.
inline constexpr size_t kKeyMapSlotCount = 12;
inline constexpr size_t kKeyMapSlotSize = 64;
inline constexpr size_t kKeyMapStepsPerSlot = 30;
inline constexpr size_t kKeyMapRemapEntries = 12;
inline constexpr int32_t kLongestStepDelayMs = 31000;
inline constexpr int32_t kShortcutCount = 15;
inline constexpr std::chrono::milliseconds kKeyMapStreamGap{50};

// Key action kinds as the upload sorts them.
inline constexpr int32_t kKindNone = 0;
inline constexpr int32_t kKindMacro = 3;
inline constexpr int32_t kKindShortcut = 7;

// Macro step kinds that become steps; other record types are skipped.
inline constexpr int32_t kRecordKeyDown = 2;
inline constexpr int32_t kRecordKeyUp = 3;

using MacroSlotArea = std::array<uint8_t, kMacroSlotAreaSize>;
using RemapTable = std::array<uint8_t, kRemapTableSize>;

struct KeyMapPayloads {
    MacroSlotArea macroSlots{};
    RemapTable remapTable{};
};

// What the macro slots need to know of the macros keys are bound to.
class KeyMapMacros {
public:
    virtual ~KeyMapMacros() = default;
    // False when the macro does not exist.
    virtual bool PlayTimes(int32_t macroId, int32_t& playTimes) = 0;
    // The steps in ascending record_index; empty for a missing macro.
    virtual void Steps(int32_t macroId, std::vector<MacroRecord>& steps) = 0;
};

// The macros of the profile database.
class StoredKeyMapMacros final : public KeyMapMacros {
public:
    explicit StoredKeyMapMacros(ProfileDatabase& db) : db_(db) {}
    bool PlayTimes(int32_t macroId, int32_t& playTimes) override;
    void Steps(int32_t macroId, std::vector<MacroRecord>& steps) override;

private:
    ProfileDatabase& db_;
};

// The timing byte of a step followed by delayMs; delays above 31000 ms are
// taken as 31000, delays up to 10 ms as one 10 ms unit.
uint8_t StepTimingByte(bool release, int32_t delayMs);

// Macros (kind 3) fill the slots from slot 0 in the order of the actions,
// then shortcuts (kind 7); what needs a thirteenth slot is left out. A macro
// that no longer exists keeps its slot with repeat count 1 and no steps; an
// unknown shortcut number leaves the steps zero.
void BuildMacroSlotArea(std::span<const KeyAction> actions, KeyMapMacros& macros, MacroSlotArea& area);

// Every action that is neither none, macro nor shortcut, in order; the first
// twelve are kept. The value is the low byte of macro_value.
void BuildRemapTable(std::span<const KeyAction> actions, RemapTable& table);

KeyMapPayloads BuildKeyMapPayloads(std::span<const KeyAction> actions, KeyMapMacros& macros);

// Reads the key actions of (profile, layer) and the macros they use, then
// sends the macro-slot stream, waits 50 ms and sends the remap-table stream:
// 21 paced reports. A database that cannot be read gives zero payloads, which
// are still sent; an absent keyboard lets the streams run without effect.
void UploadKeyMap(ProfileDatabase& db, KeyboardCommands& commands, int32_t profile, int32_t layer);
