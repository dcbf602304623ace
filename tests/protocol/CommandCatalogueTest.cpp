/*
 * Checks that each KeyboardCommands method puts the expected bytes on the wire for the device type
 * it is built for, and that the emulated keyboards understand those bytes. A table of CommandCase
 * rows pairs a device type and a call sequence with the reports expected in order. One
 * parameterised test replays every row against the EmulatedKeyboards fixture and compares the
 * transport log entry by entry. Further tests read the emulated keyboard's state back after light,
 * macro and remap commands, check the chunk layout built by ChunkedDataBlock and
 * ChunkedDataBlocks, and check that commands to an absent keyboard send nothing.
 */
#include "protocol/CommandBlocks.h"
#include "protocol/KeyboardCommands.h"

#include "EmulatedKeyboards.h"
#include "device/Reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

namespace {

using Bytes = std::vector<uint8_t>;

// A feature report: the block from its leading bytes.
Bytes Feature(std::initializer_list<uint8_t> leading)
{
    // Feature reports are the block exactly as MakeBlock pads it, with no separate report id byte
    // in front.
    const Block block = MakeBlock(leading);
    return Bytes(block.begin(), block.end());
}

// An output report: report id 0, then the block.
Bytes Output(std::initializer_list<uint8_t> leading)
{
    // Output reports are one byte longer than the block: byte 0 stays the report id 0 and the
    // block is copied in from byte 1 on.
    const Block block = MakeBlock(leading);
    Bytes bytes(block.size() + 1, 0x00);
    std::copy(block.begin(), block.end(), bytes.begin() + 1);
    return bytes;
}

// One catalogue row: the device type picks the keyboard and the command generation, send issues
// the calls, and reports lists every report the transport must log for them.
struct CommandCase {
    const char* name;
    int32_t deviceType;
    std::function<void(KeyboardCommands&)> send;
    ReportDirection direction;
    std::vector<Bytes> reports; // on the wire, in order
};

// gtest prints a parameter through this overload, so failure messages show the case name instead
// of the raw struct bytes.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

// Arguments go into LightModeValues in field order; the cases below show that slot reaches the
// wire only when custom is true on a legacy keyboard.
LightModeValues Light(int32_t mode, int32_t brightness, int32_t speed, bool custom = false, int32_t slot = 0)
{
    return {mode, brightness, speed, custom, slot};
}

constexpr ReportDirection kSet = ReportDirection::FeatureSet;
constexpr ReportDirection kOut = ReportDirection::Output;

std::vector<CommandCase> Cases()
{
    // Mode numbers go out one lower, e.g. mode 1 as 0x00 and mode 7 as 0x06, and each value is cut
    // to its low byte, so brightness 260 sends 0x04 and speed 257 sends 0x01. Legacy rows carry
    // the slot in the last byte only with the custom flag set; framed rows leave it out.
    return {
        {"LegacyLightMode", 150, [](KeyboardCommands& c) { c.SendLightMode(Light(1, 3, 2)); }, kSet,
         {Feature({0x07, 0xFF, 0xFF, 0x00, 0x03, 0x02, 0x00, 0x00})}},
        {"FramedLightMode", 200, [](KeyboardCommands& c) { c.SendLightMode(Light(1, 3, 2)); }, kOut,
         {Output({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x03, 0x02})}},
        {"LegacyCustomModeCarriesTheSlot", 1, [](KeyboardCommands& c) { c.SendLightMode(Light(7, 2, 1, true, 2)); },
         kSet, {Feature({0x07, 0xFF, 0xFF, 0x06, 0x02, 0x01, 0x00, 0x02})}},
        {"LegacyModeWithoutCustomFlagSendsNoSlot", 1,
         [](KeyboardCommands& c) { c.SendLightMode(Light(4, 2, 1, false, 1)); }, kSet,
         {Feature({0x07, 0xFF, 0xFF, 0x03, 0x02, 0x01, 0x00, 0x00})}},
        {"FramedCustomModeSendsNoSlot", 200, [](KeyboardCommands& c) { c.SendLightMode(Light(1, 4, 0, true, 2)); },
         kOut, {Output({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x04, 0x00})}},
        {"ValuesAreSentAsTheirLowByte", 1, [](KeyboardCommands& c) { c.SendLightMode(Light(2, 260, 257)); }, kSet,
         {Feature({0x07, 0xFF, 0xFF, 0x01, 0x04, 0x01, 0x00, 0x00})}},
        {"LegacyLightModeForASlotOnAnyType", 1,
         [](KeyboardCommands& c) { c.SendLegacyLightMode(Light(7, 4, 0, true, 1)); }, kSet,
         {Feature({0x07, 0xFF, 0xFF, 0x06, 0x04, 0x00, 0x00, 0x01})}},
        {"CustomLightEditing", 1,
         [](KeyboardCommands& c) {
             // Five calls give four reports: the call for key 0 sends nothing, begin and end carry
             // the slot, and each key report carries the key and 1 or 0 for on or off.
             c.SendCustomLightBegin(2);
             c.SendCustomLightKey(0x04, true);
             c.SendCustomLightKey(0x05, false);
             c.SendCustomLightKey(0, true);
             c.SendCustomLightEnd(2);
         },
         kSet,
         {Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x02}), Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x04, 0x01}),
          Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00}), Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0xFE, 0x00, 0x02})}},
        {"MusicLevel", 1, [](KeyboardCommands& c) { c.SendMusicLevel(2, 200); }, kSet,
         {Feature({0x07, 0x23, 0x45, 0x67, 0x89, 0x02, 0xC8})}},
        {"LegacyFactoryReset", 1, [](KeyboardCommands& c) { c.SendLegacyFactoryReset(); }, kSet,
         {Feature({0x07, 0xF0, 0xAA})}},
        {"FramedFactoryResetReports", 200,
         [](KeyboardCommands& c) {
             // The framed reset is two separate output reports, one per block, logged in the order
             // called here.
             c.SendFramedFactoryReset(FramedFactoryResetFirstBlock());
             c.SendFramedFactoryReset(FramedFactoryResetSecondBlock());
         },
         kOut,
         {Output({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}), Output({0xBB, 0xAA, 0x99, 0x88})}},
    };
}

class Command : public EmulatedKeyboards, public testing::WithParamInterface<CommandCase> {};

TEST_P(Command, PutsItsBytesOnTheWire)
{
    const CommandCase& c = GetParam();
    // Built through the fixture, so the commands reach the emulated keyboard matching the row's
    // device type over the shared transport.
    KeyboardCommands commands = CommandsFor(c.deviceType);
    c.send(commands);
    // The transport log holds every report to either keyboard, so its size must equal the row's
    // report count exactly; an extra or missing report fails here before any bytes are compared.
    const std::vector<LoggedReport> log = transport_->Log().Entries();
    ASSERT_EQ(log.size(), c.reports.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].keyboard, KeyboardFor(c.deviceType).Name());
        EXPECT_EQ(log[i].direction, c.direction);
        EXPECT_FALSE(log[i].failed);
        EXPECT_EQ(log[i].bytes, c.reports[i]) << "report " << i;
    }
    // A report the keyboard could not parse would be counted here even if its bytes matched the
    // table.
    EXPECT_EQ(KeyboardFor(c.deviceType).State().unrecognisedReports, 0);
}

// The lambda makes each case name the test name, so names in Cases() must be unique and valid
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Catalogue, Command, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads the parsed state back: mode 7 lands as modeIndex 6, slot 2 is kept because the custom flag
// is set, and End leaves no slot being edited, shown as -1.
TEST_F(EmulatedKeyboards, LightCommandsReachTheKeyboardsState)
{
    KeyboardCommands legacy = CommandsFor(kLegacyType);
    legacy.SendLightMode(Light(7, 2, 1, true, 2));
    legacy.SendCustomLightBegin(1);
    legacy.SendCustomLightKey(0x29, true);
    legacy.SendCustomLightEnd(1);
    legacy.SendMusicLevel(1, 77);
    const KeyboardState state = legacy_->State();
    EXPECT_TRUE(state.light.set);
    EXPECT_EQ(state.light.modeIndex, 6);
    EXPECT_EQ(state.light.brightness, 2);
    EXPECT_EQ(state.light.speed, 1);
    EXPECT_EQ(state.light.customSlot, 2);
    // Slot 1 holds only the one key set between Begin and End.
    EXPECT_EQ(state.customSlotKeys[1], (std::map<uint8_t, bool>{{0x29, true}}));
    EXPECT_EQ(state.editingCustomSlot, -1);
    EXPECT_EQ(state.musicStyle, 1);
    EXPECT_EQ(state.musicLevel, 77);

    // On the framed keyboard mode 3 lands as modeIndex 2, the same one-lower mapping.
    CommandsFor(kFramedType).SendLightMode(Light(3, 4, 1));
    EXPECT_EQ(framed_->State().light.modeIndex, 2);
    EXPECT_EQ(framed_->State().light.brightness, 4);
}

// A block is eight 8-byte chunks, each opening with 0x07 and the tag, which leaves six payload
// bytes per chunk and 48 per block; with a zero payload every other byte is zero.
TEST(ChunkedData, EveryChunkCarriesTheReportIdAndTag)
{
    const std::array<uint8_t, kChunkedPayloadSize> zeros{};
    const CommandBlock block = ChunkedDataBlock(kRemapTableTag, zeros);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(block[8 * k], 0x07);
        EXPECT_EQ(block[8 * k + 1], 0x99);
        for (size_t b = 2; b < 8; ++b)
            EXPECT_EQ(block[8 * k + b], 0);
    }

    std::array<uint8_t, kChunkedPayloadSize> payload{};
    // Payload bytes 1 to 48 show the fill order: chunk 0 carries 1..6, chunk 1 carries 7..12 and
    // the last chunk 43..48.
    std::iota(payload.begin(), payload.end(), uint8_t{1});
    const CommandBlock counted = ChunkedDataBlock(kMacroSlotsTag, payload);
    EXPECT_EQ(Bytes(counted.begin(), counted.begin() + 16),
              (Bytes{0x07, 0x88, 1, 2, 3, 4, 5, 6, 0x07, 0x88, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(Bytes(counted.end() - 8, counted.end()), (Bytes{0x07, 0x88, 43, 44, 45, 46, 47, 48}));
}

// A 50-byte payload needs two blocks: the first takes 48 bytes, the second takes the last 2 and
// zero-fills the rest of its payload.
TEST(ChunkedData, AShortLastPartIsZeroFilled)
{
    const std::vector<uint8_t> payload(50, 0xEE);
    const std::vector<CommandBlock> blocks = ChunkedDataBlocks(kMacroSlotsTag, payload);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(Bytes(blocks[1].begin(), blocks[1].begin() + 10),
              (Bytes{0x07, 0x88, 0xEE, 0xEE, 0, 0, 0, 0, 0x07, 0x88}));
}

// Each payload goes out as a stream between fixed reports: one opening report, 16 macro data
// reports, two reports between the streams, one remap data report and a closing report, 21 in all.
TEST_F(EmulatedKeyboards, MacroSlotsAndRemapTableGoOutAsStreams)
{
    std::array<uint8_t, kMacroSlotAreaSize> area{};
    area[2] = 0x3A; // slot 0: key, repeat count, one step
    area[3] = 0xFF;
    area[4] = 0x04;
    area[5] = 0x02;
    std::array<uint8_t, kRemapTableSize> table{};
    table[0] = 0x04;
    table[12] = 0x05;
    KeyboardCommands commands = CommandsFor(kLegacyType);
    commands.SendMacroSlots(area);
    commands.SendRemapTable(table);

    const std::vector<LoggedReport> log = transport_->Log().Entries();
    ASSERT_EQ(log.size(), 21u);
    EXPECT_EQ(log[0].bytes, Feature({0x07, 0x01, 0x23, 0x45, 0x67}));
    const std::vector<Block> data = ChunkedReports(0x88, area);
    ASSERT_EQ(data.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(log[1 + i].bytes, Bytes(data[i].begin(), data[i].end())) << "data report " << i;
    EXPECT_EQ(log[17].bytes, Feature({0x07, 0xAB, 0xCD, 0xEF, 0x00}));
    EXPECT_EQ(log[18].bytes, Feature({0x07, 0x76, 0x54, 0x32, 0x10}));
    // The remap report is one chunked block, so table byte 0 sits at report byte 2 and table byte
    // 12 at byte 18, just after the two header bytes of chunk 2.
    EXPECT_EQ(log[19].bytes[2], 0x04);
    EXPECT_EQ(log[19].bytes[18], 0x05);
    EXPECT_EQ(log[20].bytes, Feature({0x07, 0xFE, 0xDC, 0xBA, 0x00}));

    const KeyboardState state = legacy_->State();
    EXPECT_EQ(state.macroArea, area);
    EXPECT_EQ(state.macroUploads, 1);
    EXPECT_EQ(state.remapPayload, table);
    // The keyboard pairs keys in table bytes 0..11 with values in bytes 12..23, so the single
    // non-zero key 0x04 gives one entry whose value is 0x05.
    ASSERT_EQ(state.remapTable.size(), 1u);
    EXPECT_EQ(state.remapTable[0].value, 0x05);
    EXPECT_EQ(state.unrecognisedReports, 0);
}

TEST_F(EmulatedKeyboards, CommandsToAnAbsentKeyboardSendNothing)
{
    // A device index of -1 means no keyboard; neither generation sends any report for it.
    KeyboardCommands commands(manager_, kLegacyType, -1);
    commands.SendLightMode(Light(1, 1, 1));
    commands.SendMusicLevel(1, 1);
    KeyboardCommands framed(manager_, kFramedType, -1);
    framed.SendLightMode(Light(1, 1, 1));
    EXPECT_TRUE(transport_->Log().Entries().empty());
}

TEST(Generation, FollowsTheDeviceType)
{
    // The tested points put the split between 199 and 200: below it the legacy generation, from
    // 200 on the framed one.
    EXPECT_EQ(GenerationForDeviceType(0), CommandGeneration::Legacy);
    EXPECT_EQ(GenerationForDeviceType(199), CommandGeneration::Legacy);
    EXPECT_EQ(GenerationForDeviceType(200), CommandGeneration::Framed);
    EXPECT_EQ(GenerationForDeviceType(201), CommandGeneration::Framed);
}

} // namespace
