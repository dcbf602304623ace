/*
 * Tests UploadKeyMap end to end: each case stores macros and key actions in a ProfileDatabase,
 * uploads the key map to the emulated legacy keyboard, and compares what arrived with an expected
 * macro slot area and remap table. Cases give expected bytes as hex text, which ExpectedArea and
 * ExpectedTable expand into full zero-padded buffers. The test then checks the raw payloads, the
 * keyboard's own parsing of them, and the exact 21-report sequence with its timing. Two more tests
 * cover an unopened database and a missing keyboard.
 */
#include "protocol/KeyMapUpload.h"

#include "EmulatedKeyboards.h"
#include "device/Reports.h"
#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One stored step: record type (2 down, 3 up, others skipped), virtual-key
// code, delay after it in ms.
struct StepSetup {
    int type;
    int virtualKey;
    int delay;
};

// Macros get the ids 1, 2, ... in the order they are listed.
struct MacroSetup {
    int playTimes;
    std::vector<StepSetup> steps;
};

// A stored key action: key code, action type and value, where the value is the macro id for type
// 3, the shortcut item for type 7 and the target code for remap types.
struct KeySetup {
    int code;
    int type;
    int value;
};

struct SlotBytes {
    size_t slot;
    std::string leading; // hex bytes from byte 0; the rest of the slot is 0
};

struct UploadCase {
    const char* name;
    std::vector<MacroSetup> macros;
    std::vector<KeySetup> keys; // stored in this order
    std::vector<SlotBytes> slots;
    std::string remap; // hex bytes of the 48-byte table from byte 0
};

void PrintTo(const UploadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reads whitespace-separated hex words; an empty string gives no bytes, and a word that is not hex
// makes std::stoul throw.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

// Slots are 64 bytes each, so slot n's listed bytes start at n * 64; bytes not listed stay 0.
MacroSlotArea ExpectedArea(const std::vector<SlotBytes>& slots)
{
    MacroSlotArea area{};
    for (const SlotBytes& expected : slots) {
        const Bytes bytes = Hex(expected.leading);
        std::copy(bytes.begin(), bytes.end(), area.begin() + static_cast<std::ptrdiff_t>(expected.slot * 64));
    }
    return area;
}

RemapTable ExpectedTable(const std::string& leading)
{
    RemapTable table{};
    const Bytes bytes = Hex(leading);
    std::copy(bytes.begin(), bytes.end(), table.begin());
    return table;
}

// n keys from code first on of one kind and value.
std::vector<KeySetup> Keys(int first, int n, int type, int value)
{
    // Codes and values both count up, e.g. Keys(0x04, 3, 2, 0x3A) gives 04 to 3A, 05 to 3B and 06
    // to 3C.
    std::vector<KeySetup> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back({first + i, type, value + i});
    return keys;
}

std::vector<KeySetup> Joined(std::vector<KeySetup> a, const std::vector<KeySetup>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A press of A with the delay, then its release after the delay.
std::vector<StepSetup> PressesOfA(int count)
{
    // Steps alternate down (type 2) and up (type 3), starting with down, all with delay 0.
    std::vector<StepSetup> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back({i % 2 == 0 ? 2 : 3, 'A', 0});
    return steps;
}

std::string SlotText(int key, int count, const std::string& steps)
{
    // A slot's first four bytes are 00, 00, the key and the repeat count; the step bytes follow
    // after a space, or nothing when there are none.
    char head[16];
    std::snprintf(head, sizeof head, "00 00 %02X %02X", key, count);
    return steps.empty() ? std::string(head) : std::string(head) + " " + steps;
}

std::string Repeated(const std::string& pair, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += (i ? " " : "") + pair;
    return text;
}

const std::string kShortcutSteps[15] = {
    "E0 01 04 01 04 81 E0 81", "E0 01 06 01 06 81 E0 81", "E0 01 1B 01 1B 81 E0 81",
    "E0 01 19 01 19 81 E0 81", "E0 01 1D 01 1D 81 E0 81", "E0 01 16 01 16 81 E0 81",
    "E3 01 08 01 08 81 E3 81", "E3 01 0F 01 0F 81 E3 81", "E3 01 07 01 07 81 E3 81",
    "E2 01 2B 01 2B 81 E2 81", "E3 01 10 01 10 81 E3 81", "E0 01 1A 01 1A 81 E0 81",
    "E2 01 2C 01 1B 01 1B 81 2C 81 E2 81", "E2 01 2C 01 11 01 11 81 2C 81 E2 81",
    "E2 01 3D 01 3D 81 E2 81",
};

std::vector<SlotBytes> ShortcutSlots(int firstKey, int firstItem, int count)
{
    // Slot i holds key firstKey + i, repeat count 1 and the steps of shortcut item firstItem + i,
    // found at index firstItem - 1 + i of kShortcutSteps.
    std::vector<SlotBytes> slots;
    for (int i = 0; i < count; ++i)
        slots.push_back({static_cast<size_t>(i), SlotText(firstKey + i, 1, kShortcutSteps[firstItem - 1 + i])});
    return slots;
}

std::vector<UploadCase> Cases()
{
    // Thirteen remapped keys 0x04..0x10 with values 0x3A..0x46; the table keeps only keys
    // 0x04..0x0F and values 0x3A..0x45.
    const std::string twelveRemaps =
        "04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 3A 3B 3C 3D 3E 3F 40 41 42 43 44 45";
    // For the thirteen-assignment case: macro keys 0x10..0x16 take slots 0..6 with count 1 and no
    // steps, then shortcut keys 0x20..0x24 take slots 7..11 with items 1 to 5, and shortcut key
    // 0x25 gets no slot.
    std::vector<SlotBytes> thirteenSlots;
    for (int i = 0; i < 7; ++i)
        thirteenSlots.push_back({static_cast<size_t>(i), SlotText(0x10 + i, 1, "")});
    for (int i = 0; i < 5; ++i)
        thirteenSlots.push_back({static_cast<size_t>(7 + i), SlotText(0x20 + i, 1, kShortcutSteps[i])});

    // Worked values: code 0x10C and value 0x1FF go out as 0C and FF, value 600 as 58; play counts
    // 0 and -4 become 01 and 300 becomes FF; of 35 alternating steps 30 are kept, which with the 4
    // header bytes fills a 64-byte slot exactly; shortcut values -1 and 16 leave a slot with count
    // 1 and no steps; a key naming the missing macro 99 still gets such a slot.
    return {
        {"NoAssignments", {}, {}, {}, ""},
        {"OneRemappedKey", {}, {{0x04, 2, 0x05}}, {}, "04"
         " 00 00 00 00 00 00 00 00 00 00 00 05"},
        {"ThirteenRemapsKeepTheFirstTwelve", {}, Keys(0x04, 13, 2, 0x3A), {}, twelveRemaps},
        {"EveryRemapKindSendsTheLowByteOfItsValue", {},
         {{0x04, 1, 1}, {0x05, 5, 8}, {0x06, 6, 7}, {0x07, 8, 1}, {0x08, 9, 2}, {0x09, 10, 3},
          {0x0A, 11, 4}, {0x0B, 12, 600}, {0x10C, 2, 0x1FF}},
         {}, "04 05 06 07 08 09 0A 0B 0C 00 00 00 01 08 07 01 02 03 04 58 FF"},
        {"PlayCountsAreLimitedToOneTo255",
         {{0, {}}, {1, {}}, {300, {}}, {-4, {}}},
         {{0x3A, 3, 1}, {0x3B, 3, 2}, {0x3C, 3, 3}, {0x3D, 3, 4}},
         {{0, "00 00 3A 01"}, {1, "00 00 3B 01"}, {2, "00 00 3C FF"}, {3, "00 00 3D 01"}}, ""},
        {"PressAndReleaseOfA", {{1, {{2, 'A', 25}, {3, 'A', 0}}}}, {{0x3A, 3, 1}},
         {{0, "00 00 3A 01 04 02 04 81"}}, ""},
        {"EveryBandOfTheStepTiming",
         {{1,
           {{2, 'A', -5}, {3, 'A', 0}, {2, 'A', 10}, {3, 'A', 11}, {2, 'A', 25}, {3, 'A', 310},
            {2, 'A', 311}, {3, 'A', 1550}, {2, 'A', 1551}, {3, 'A', 2000}, {2, 'A', 3100},
            {3, 'A', 3101}, {2, 'A', 5000}, {3, 'A', 31000}, {2, 'A', 40000}}}},
         {{0x29, 3, 1}},
         {{0, "00 00 29 01 04 01 04 81 04 01 04 81 04 02 04 9F 04 26 04 BF 04 2F 04 B4 04 3F 04 E3 04 65 04 FF"
              " 04 7F"}},
         ""},
        {"RecordsThatAreNotKeyStepsAreSkipped",
         {{2, {{0, 'B', 500}, {2, 'B', 20}, {1, 0, 900}, {4, 'C', 30}, {3, 'B', 20}}}},
         {{0x3A, 3, 1}}, {{0, "00 00 3A 02 05 02 05 82"}}, ""},
        {"ACodeWithoutUsageIsSentAsZero", {{1, {{2, 16, 20}, {3, 0x07, 20}, {2, 160, 20}}}}, {{0x3A, 3, 1}},
         {{0, "00 00 3A 01 00 02 00 82 E1 02"}}, ""},
        {"ThirtyFiveStepsKeepTheFirstThirty", {{1, PressesOfA(35)}}, {{0x3A, 3, 1}},
         {{0, SlotText(0x3A, 1, Repeated("04 01 04 81", 15))}}, ""},
        {"ShortcutsOneToTwelve", {}, Keys(0x04, 12, 7, 1), ShortcutSlots(0x04, 1, 12), ""},
        {"ShortcutsThirteenToFifteenAndUnknownOnes", {},
         Joined(Keys(0x04, 3, 7, 13), {{0x29, 7, -1}, {0x2A, 7, 16}}),
         [] {
             std::vector<SlotBytes> slots = ShortcutSlots(0x04, 13, 3);
             slots.push_back({3, "00 00 29 01"});
             slots.push_back({4, "00 00 2A 01"});
             return slots;
         }(),
         ""},
        // Shortcuts stored first still come after the macros; of the seven
        // macros only macro 1 exists, the others keep count 1 and no steps.
        {"MacrosTakeTheSlotsBeforeShortcutsAndAThirteenthIsLeftOut", {{1, {}}},
         Joined(Keys(0x20, 6, 7, 1), Keys(0x10, 7, 3, 1)), thirteenSlots, ""},
        {"AKeyWhoseMacroIsGone", {}, {{0x3A, 3, 99}, {0x3B, 2, 0x05}}, {{0, "00 00 3A 01"}},
         "3B 00 00 00 00 00 00 00 00 00 00 00 05"},
    };
}

class KeyMapUploadTest : public EmulatedKeyboards, public testing::WithParamInterface<UploadCase> {
protected:
    // Each case gets its own database in a fresh scratch folder, opened for one model name before
    // anything is stored.
    void SetUp() override { ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), u"ORVA 87_V1")); }

    void Store(const UploadCase& c)
    {
        // The profile must receive id 1, since the key actions below and UploadKeyMap both name
        // profile 1.
        ASSERT_EQ(db_.AddProfile({0, u"Profile 1", 0, u"", 0}), 1);
        for (const MacroSetup& macro : c.macros) {
            const int id = db_.AddMacro(u"Macro");
            ASSERT_GT(id, 0);
            MacroInfo info;
            ASSERT_TRUE(db_.GetMacro(id, info));
            // The play count is set after creation through UpdateMacroSettings; each record
            // carries its position i as its step order.
            info.play_times = macro.playTimes;
            ASSERT_TRUE(db_.UpdateMacroSettings(info));
            std::vector<MacroRecord> records;
            for (size_t i = 0; i < macro.steps.size(); ++i) {
                const StepSetup& s = macro.steps[i];
                records.push_back({0, id, s.type, static_cast<int32_t>(i), s.virtualKey, s.delay, u""});
            }
            db_.AddMacroRecords(records);
        }
        // An ASSERT inside this helper only returns from Store, so the test body still runs after
        // a failed store.
        for (const KeySetup& key : c.keys)
            ASSERT_GT(db_.SaveKeyAction({0, 1, 0, key.code, 0, u"", key.type, key.value, 0, 0, u"x"}), 0);
    }

    ScratchFolder folder_;
    ProfileDatabase db_;
};

TEST_P(KeyMapUploadTest, KeyboardTakesTheStoredKeyMap)
{
    const UploadCase& c = GetParam();
    Store(c);
    KeyboardCommands commands = CommandsFor(kLegacyType);
    UploadKeyMap(db_, commands, 1, 0);

    const MacroSlotArea area = ExpectedArea(c.slots);
    const RemapTable table = ExpectedTable(c.remap);
    const KeyboardState state = legacy_->State();
    EXPECT_EQ(state.unrecognisedReports, 0);
    EXPECT_EQ(state.macroUploads, 1);
    EXPECT_EQ(state.remapUploads, 1);
    EXPECT_EQ(Bytes(state.macroArea.begin(), state.macroArea.end()), Bytes(area.begin(), area.end()));
    EXPECT_EQ(Bytes(state.remapPayload.begin(), state.remapPayload.end()), Bytes(table.begin(), table.end()));
    // Read back as the keyboard reads it: the slots' keys and step counts, the
    // table's entries.
    for (const SlotBytes& expected : c.slots) {
        // The keyboard's parse must agree with the raw bytes: key code at slot byte 2, repeat
        // count at byte 3, and one step per two bytes after the first four.
        const MacroSlot& slot = state.macroSlots[expected.slot];
        EXPECT_EQ(slot.keyCode, area[expected.slot * 64 + 2]) << "slot " << expected.slot;
        EXPECT_EQ(slot.repeatCount, area[expected.slot * 64 + 3]) << "slot " << expected.slot;
        EXPECT_EQ(slot.steps.size(), (Hex(expected.leading).size() - 4) / 2) << "slot " << expected.slot;
    }
    // The keyboard stops reading remap keys at the first zero key or after twelve, and the value
    // for key n sits at table byte 12 + n.
    size_t entries = 0;
    while (entries < 12 && table[entries] != 0)
        ++entries;
    ASSERT_EQ(state.remapTable.size(), entries);
    for (size_t n = 0; n < entries; ++n)
        EXPECT_EQ(state.remapTable[n].value, table[12 + n]);

    // The expected stream: opening report, 16 macro reports from ChunkedReports, two reports
    // between the streams, the first remap block, then the closing report.
    std::vector<Block> expected{MakeBlock({0x07, 0x01, 0x23, 0x45, 0x67})};
    for (const Block& block : ChunkedReports(0x88, area))
        expected.push_back(block);
    expected.push_back(MakeBlock({0x07, 0xAB, 0xCD, 0xEF, 0x00}));
    expected.push_back(MakeBlock({0x07, 0x76, 0x54, 0x32, 0x10}));
    expected.push_back(ChunkedReports(0x99, table).front());
    expected.push_back(MakeBlock({0x07, 0xFE, 0xDC, 0xBA, 0x00}));

    const std::vector<LoggedReport> log = legacy_->Log();
    ASSERT_EQ(log.size(), 21u);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].direction, ReportDirection::FeatureSet) << "report " << i;
        EXPECT_EQ(log[i].bytes, Bytes(expected[i].begin(), expected[i].end())) << "report " << i;
    }
    EXPECT_GE(log[18].timeUs - log[17].timeUs, 82'000) << "50 ms between the streams, then the pacing";
    EXPECT_TRUE(framed_->Log().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyMapUploadTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

class KeyMapUploadFailures : public EmulatedKeyboards {};

// With the database never opened nothing is read, yet the full 21-report sequence still goes out
// with an all-zero macro area and no remap entries.
TEST_F(KeyMapUploadFailures, AnUnreadableDatabaseStillSendsZeroPayloads)
{
    ProfileDatabase closed;
    KeyboardCommands commands = CommandsFor(kLegacyType);
    UploadKeyMap(closed, commands, 1, 0);
    const KeyboardState state = legacy_->State();
    EXPECT_EQ(state.macroUploads, 1);
    EXPECT_EQ(state.remapUploads, 1);
    EXPECT_EQ(state.macroArea, (std::array<uint8_t, kMacroAreaSize>{}));
    EXPECT_TRUE(state.remapTable.empty());
    EXPECT_EQ(legacy_->Log().size(), 21u);
}

TEST_F(KeyMapUploadFailures, NoKeyboardLetsTheStreamsRunWithoutEffect)
{
    ProfileDatabase closed;
    // A device index of -1 means no keyboard: UploadKeyMap still runs, but neither emulated
    // keyboard logs a report.
    KeyboardCommands commands(manager_, kLegacyType, -1);
    UploadKeyMap(closed, commands, 1, 0);
    EXPECT_TRUE(legacy_->Log().empty());
    EXPECT_TRUE(framed_->Log().empty());
}

} // namespace
