/*
 * Turns the stored key actions of one profile layer into the two legacy key map payloads and
 * streams them to the keyboard. BuildMacroSlotArea fills twelve 64-byte slots, either from a
 * stored macro's records through VirtualKeyToUsage and StepTimingByte or from the fixed shortcut
 * table. BuildRemapTable writes the remaining actions as key code and value pairs. UploadKeyMap
 * reads the actions once, builds both payloads, then sends the slot stream, a stop-aware pause and
 * the remap stream.
 */
#include "protocol/KeyMapUpload.h"

#include "base/StopToken.h"
#include "protocol/KeyboardCommands.h"
#include "protocol/VirtualKeyUsage.h"
#include "store/ProfileDatabase.h"

#include <algorithm>

namespace {

constexpr uint8_t kReleaseBit = 0x80;
constexpr uint8_t kCountMask = 0x1F;

// Left Ctrl, Left Alt and Left GUI.
constexpr uint8_t kCtrl = 0xE0;
constexpr uint8_t kAlt = 0xE2;
constexpr uint8_t kGui = 0xE3;

// Only the first count entries of held are used; a two-key shortcut leaves the third zero.
struct ShortcutKeys {
    std::array<uint8_t, 3> held; // pressed in order, released in reverse
    uint8_t count;
};

// Shortcut n is entry n - 1.
constexpr ShortcutKeys kShortcuts[kShortcutCount] = {
    {{kCtrl, 0x04}, 2}, // Ctrl+A
    {{kCtrl, 0x06}, 2}, // Ctrl+C
    {{kCtrl, 0x1B}, 2}, // Ctrl+X
    {{kCtrl, 0x19}, 2}, // Ctrl+V
    {{kCtrl, 0x1D}, 2}, // Ctrl+Z
    {{kCtrl, 0x16}, 2}, // Ctrl+S
    {{kGui, 0x08}, 2},  // Win+E
    {{kGui, 0x0F}, 2},  // Win+L
    {{kGui, 0x07}, 2},  // Win+D
    {{kAlt, 0x2B}, 2},  // Alt+Tab
    {{kGui, 0x10}, 2},  // Win+M
    {{kCtrl, 0x1A}, 2}, // Ctrl+W
    {{kAlt, 0x2C, 0x1B}, 3}, // Alt+Space, X
    {{kAlt, 0x2C, 0x11}, 3}, // Alt+Space, N
    {{kAlt, 0x3D}, 2},  // Alt+F4
};

// Start of slot index in the area; callers keep index below 12, so the slot's 64 bytes end inside
// the 768-byte area.
uint8_t* Slot(MacroSlotArea& area, size_t index)
{
    return area.data() + index * kKeyMapSlotSize;
}

// Writes press steps for the held keys in order, then release steps in reverse, all with the
// shortest timing byte. Ctrl+C gives kCtrl press, 06 press, 06 release, kCtrl release: eight bytes
// from offset 4. Numbers outside 1 to 15 write nothing.
void FillShortcut(uint8_t* slot, int32_t number)
{
    if (number < 1 || number > kShortcutCount)
        return;
    const ShortcutKeys& keys = kShortcuts[number - 1];
    const uint8_t press = StepTimingByte(false, 0);
    const uint8_t release = StepTimingByte(true, 0);
    uint8_t* step = slot + 4;
    for (uint8_t i = 0; i < keys.count; ++i) {
        *step++ = keys.held[i];
        *step++ = press;
    }
    for (uint8_t i = keys.count; i-- > 0;) {
        *step++ = keys.held[i];
        *step++ = release;
    }
}

void FillMacro(uint8_t* slot, int32_t macroId, KeyMapMacros& macros, std::vector<MacroRecord>& steps)
{
    int32_t playTimes = 1;
    // A failed lookup gives 1 whatever playTimes holds; the clamp keeps byte 3 in 1 to 255, so 0
    // becomes 1 and 300 becomes 255.
    if (!macros.PlayTimes(macroId, playTimes))
        playTimes = 1;
    slot[3] = static_cast<uint8_t>(std::clamp(playTimes, 1, 255));

    macros.Steps(macroId, steps);
    uint8_t* step = slot + 4;
    size_t written = 0;
    // Only key-down and key-up records become steps, at most 30 of them, so the steps end at byte
    // 4 + 60 = 64, the slot's end; other records use up no step.
    for (const MacroRecord& record : steps) {
        if (written == kKeyMapStepsPerSlot)
            break;
        if (record.type != kRecordKeyDown && record.type != kRecordKeyUp)
            continue;
        *step++ = static_cast<uint8_t>(VirtualKeyToUsage(record.value));
        *step++ = StepTimingByte(record.type == kRecordKeyUp, record.delay_time);
        ++written;
    }
}

} // namespace

bool StoredKeyMapMacros::PlayTimes(int32_t macroId, int32_t& playTimes)
{
    int value = 0;
    if (!db_.GetMacroPlayTimes(macroId, value))
        return false;
    playTimes = value;
    return true;
}

void StoredKeyMapMacros::Steps(int32_t macroId, std::vector<MacroRecord>& steps)
{
    db_.ListMacroRecords(macroId, steps);
}

// Picks the first band holding the clamped delay and divides down to a count of at most 31. 250 ms
// gives unit 0, count 25; 700 ms gives unit 1, count 14; 5000 ms gives unit 3, count 5. A 250 ms
// release is 0x80 | 25 = 0x99. Counts round down, and a negative delay falls in the first band.
uint8_t StepTimingByte(bool release, int32_t delayMs)
{
    const int32_t d = std::min(delayMs, kLongestStepDelayMs);
    int32_t unitCode = 0;
    int32_t count = 1;
    if (d <= 10) {
        count = 1;
    } else if (d <= 310) {
        count = d / 10;
    } else if (d <= 1550) {
        unitCode = 1;
        count = d / 50;
    } else if (d <= 3100) {
        // The keyboard reads unit code 1 as 100 ms units in this band.
        unitCode = 1;
        count = d / 100;
    } else {
        unitCode = 3;
        count = d / 1000;
    }
    return static_cast<uint8_t>((release ? kReleaseBit : 0) | (unitCode << 5) | (count & kCountMask));
}

// The area is cleared first, so unused slots and steps stay zero; macros take slots before any
// shortcut, whatever their order among the actions.
void BuildMacroSlotArea(std::span<const KeyAction> actions, KeyMapMacros& macros, MacroSlotArea& area)
{
    area.fill(0);
    size_t next = 0;
    std::vector<MacroRecord> steps;
    for (const KeyAction& action : actions) {
        if (next == kKeyMapSlotCount)
            return;
        if (action.macro_type != kKindMacro)
            continue;
        uint8_t* slot = Slot(area, next++);
        slot[2] = static_cast<uint8_t>(action.key_code);
        FillMacro(slot, action.macro_value, macros, steps);
    }
    for (const KeyAction& action : actions) {
        if (next == kKeyMapSlotCount)
            return;
        if (action.macro_type != kKindShortcut)
            continue;
        uint8_t* slot = Slot(area, next++);
        slot[2] = static_cast<uint8_t>(action.key_code);
        slot[3] = 1;
        FillShortcut(slot, action.macro_value);
    }
}

// Entry n puts the key code at byte n and its value at byte 12 + n; bytes 24 to 47 stay zero.
void BuildRemapTable(std::span<const KeyAction> actions, RemapTable& table)
{
    table.fill(0);
    size_t entries = 0;
    for (const KeyAction& action : actions) {
        if (entries == kKeyMapRemapEntries)
            return;
        if (action.macro_type == kKindNone || action.macro_type == kKindMacro || action.macro_type == kKindShortcut)
            continue;
        table[entries] = static_cast<uint8_t>(action.key_code);
        table[kKeyMapRemapEntries + entries] = static_cast<uint8_t>(action.macro_value);
        ++entries;
    }
}

KeyMapPayloads BuildKeyMapPayloads(std::span<const KeyAction> actions, KeyMapMacros& macros)
{
    KeyMapPayloads payloads;
    BuildMacroSlotArea(actions, macros, payloads.macroSlots);
    BuildRemapTable(actions, payloads.remapTable);
    return payloads;
}

void UploadKeyMap(ProfileDatabase& db, KeyboardCommands& commands, int32_t profile, int32_t layer)
{
    // Both payloads come from one reading, built before the first report, so
    // the streams agree with each other and the pacing is not stretched by
    // database reads.
    std::vector<KeyAction> actions;
    db.ListKeyActions(profile, layer, actions);
    StoredKeyMapMacros macros(db);
    const KeyMapPayloads payloads = BuildKeyMapPayloads(actions, macros);

    // A stop ends the upload between two whole reports; the keyboard keeps
    // its key map when a stream lacks its end report.
    commands.SendMacroSlots(payloads.macroSlots);
    if (!PauseUnlessStopped(commands.StopToken(), kKeyMapStreamGap))
        return;
    commands.SendRemapTable(payloads.remapTable);
}
