/*
 * Drives the emulated keyboard firmware with raw feature and output reports and checks the
 * KeyboardState it decodes them into. Legacy keyboards take feature reports beginning with id 7,
 * and framed keyboards take output reports beginning with BB AA 99 88. Multi-report uploads, the
 * macro area and the remap table, only count and take effect when their end report arrives.
 * Anything the firmware does not understand for its generation is tallied in unrecognisedReports
 * instead of changing state, and several cases check that tally.
 */
#include "device/KeyboardFirmware.h"

#include "Reports.h"

#include <gtest/gtest.h>

namespace {

// One table row per single report: the generation the firmware is built for, the report, and the
// light, music and unrecognised values expected after that one report alone.
struct CommandCase {
    const char* name;
    KeyboardGeneration generation;
    bool output; // sent as an output report (report id 0 prepended), else as a feature report
    Block block;
    LightState light;
    uint8_t musicStyle;
    uint8_t musicLevel;
    // How many reports the firmware refused: 1 for each row whose report does not belong to its
    // generation or is malformed, else 0.
    int unrecognised;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr auto Legacy = KeyboardGeneration::Legacy;
constexpr auto Framed = KeyboardGeneration::Framed;

const CommandCase kCommandCases[] = {
    {"LegacyLightMode", Legacy, false, MakeBlock({0x07, 0xFF, 0xFF, 0x00, 0x03, 0x02, 0x00, 0x00}), {true, 0, 3, 2, 0}, 0, 0, 0},
    {"LegacyLightModeWithCustomSlot", Legacy, false, MakeBlock({0x07, 0xFF, 0xFF, 0x03, 0x02, 0x01, 0x00, 0x02}), {true, 3, 2, 1, 2}, 0, 0, 0},
    {"FramedLightMode", Framed, true, MakeBlock({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x04, 0x00}), {true, 0, 4, 0, 0}, 0, 0, 0},
    {"MusicLevel", Legacy, false, MakeBlock({0x07, 0x23, 0x45, 0x67, 0x89, 0x02, 0xC8}), {}, 2, 200, 0},
    {"VersionRequestIsNoCommand", Framed, false, MakeBlock({0x07, 0x02}), {}, 0, 0, 0},
    {"FramedCommandOnLegacyKeyboard", Legacy, true, MakeBlock({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x04, 0x00}), {}, 0, 0, 1},
    {"LegacyCommandOnFramedKeyboard", Framed, false, MakeBlock({0x07, 0xFF, 0xFF, 0x00, 0x03, 0x02}), {}, 0, 0, 1},
    {"OutputReportWithoutHeader", Framed, true, MakeBlock({0xAA, 0x00, 0x04, 0x00}), {}, 0, 0, 1},
    {"FeatureReportWithOtherId", Legacy, false, MakeBlock({0x06, 0xFF, 0xFF, 0x00, 0x03, 0x02}), {}, 0, 0, 1},
    {"UnknownLegacyCommand", Legacy, false, MakeBlock({0x07, 0x55, 0x66}), {}, 0, 0, 1},
    {"DataReportOutsideStream", Legacy, false, ChunkedReports(0x99, std::array<uint8_t, 48>{1})[0], {}, 0, 0, 1},
    {"FramedResetSecondHalfAlone", Framed, true, MakeBlock({0xBB, 0xAA, 0x99, 0x88}), {}, 0, 0, 1},
};

class FirmwareCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(FirmwareCommand, DecodesIntoState)
{
    const CommandCase& c = GetParam();
    // The second argument is the version the firmware reports, as the version test below shows
    // with 205; here it does not matter.
    KeyboardFirmware firmware(c.generation, 100);
    if (c.output)
        firmware.OnOutputReport(OutputReport(c.block));
    else
        firmware.OnFeatureReport(c.block);

    // Every field is compared, so a row expecting a refusal also proves that the report left light
    // and music at their defaults.
    const KeyboardState& state = firmware.State();
    EXPECT_EQ(state.light.set, c.light.set);
    EXPECT_EQ(state.light.modeIndex, c.light.modeIndex);
    EXPECT_EQ(state.light.brightness, c.light.brightness);
    EXPECT_EQ(state.light.speed, c.light.speed);
    EXPECT_EQ(state.light.customSlot, c.light.customSlot);
    EXPECT_EQ(state.musicStyle, c.musicStyle);
    EXPECT_EQ(state.musicLevel, c.musicLevel);
    EXPECT_EQ(state.unrecognisedReports, c.unrecognised);
}

INSTANTIATE_TEST_SUITE_P(Commands, FirmwareCommand, testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LegacyStreams : public testing::Test {
protected:
    void Send(const Block& block) { firmware_.OnFeatureReport(block); }
    void SendStream(const Block& begin, uint8_t tag, std::span<const uint8_t> payload, const Block& end)
    {
        Send(begin);
        for (const Block& report : ChunkedReports(tag, payload))
            Send(report);
        Send(end);
    }

    // Begin and end markers for the two legacy streams; the data reports between them are built by
    // ChunkedReports with tag 0x88 for macros and 0x99 for the remap table.
    const Block macroBegin_ = MakeBlock({0x07, 0x01, 0x23, 0x45, 0x67});
    const Block macroEnd_ = MakeBlock({0x07, 0xAB, 0xCD, 0xEF, 0x00});
    const Block remapBegin_ = MakeBlock({0x07, 0x76, 0x54, 0x32, 0x10});
    const Block remapEnd_ = MakeBlock({0x07, 0xFE, 0xDC, 0xBA, 0x00});
    KeyboardFirmware firmware_{KeyboardGeneration::Legacy, 100};
};

TEST_F(LegacyStreams, MacroSlotsTakeEffectAtTheEndOfTheirStream)
{
    std::array<uint8_t, kMacroAreaSize> area{};
    // Slot 0: a macro on key 0x3A played 255 times: A press then 20 ms, A release then 10 ms.
    const uint8_t slot0[] = {0x00, 0x00, 0x3A, 0xFF, 0x04, 0x02, 0x04, 0x81};
    std::copy(std::begin(slot0), std::end(slot0), area.begin());
    // Slot 11, the last: one press with a 5 s pause, in the last chunk of the last report.
    const uint8_t slot11[] = {0x00, 0x00, 0x29, 0x01, 0xE2, 0x65};
    // Slots are read at 64-byte strides, so slot 11 starts at byte 704 (11 × 64) of the area.
    std::copy(std::begin(slot11), std::end(slot11), area.begin() + 11 * 64);

    Send(macroBegin_);
    const std::vector<Block> data = ChunkedReports(0x88, area);
    // The whole macro area needs 16 data reports, so the music report sent after the eighth one
    // lands in the middle of the stream.
    ASSERT_EQ(data.size(), 16u);
    for (size_t i = 0; i < data.size(); ++i) {
        Send(data[i]);
        // Music levels come from another thread and may fall into a stream.
        if (i == 7)
            Send(MakeBlock({0x07, 0x23, 0x45, 0x67, 0x89, 0x01, 0x40}));
    }
    // Before the end marker, neither the upload count nor the slots have changed, even though all
    // the data has arrived.
    EXPECT_EQ(firmware_.State().macroUploads, 0);
    EXPECT_EQ(firmware_.State().macroSlots[0].keyCode, 0);
    Send(macroEnd_);

    const KeyboardState& state = firmware_.State();
    EXPECT_EQ(state.macroUploads, 1);
    EXPECT_EQ(state.macroArea, area);
    // The interleaved music report was applied at once and did not count as unrecognised, so it
    // neither broke nor joined the stream.
    EXPECT_EQ(state.musicLevel, 0x40);
    EXPECT_EQ(state.unrecognisedReports, 0);

    const MacroSlot& macro = state.macroSlots[0];
    EXPECT_EQ(macro.keyCode, 0x3A);
    EXPECT_EQ(macro.repeatCount, 0xFF);
    ASSERT_EQ(macro.steps.size(), 2u);
    EXPECT_EQ(macro.steps[0].usage, 0x04);
    EXPECT_FALSE(macro.steps[0].release);
    EXPECT_EQ(macro.steps[0].delayMs, 20u);
    EXPECT_TRUE(macro.steps[1].release);
    EXPECT_EQ(macro.steps[1].delayMs, 10u);

    EXPECT_EQ(state.macroSlots[1].keyCode, 0);
    ASSERT_EQ(state.macroSlots[11].steps.size(), 1u);
    EXPECT_EQ(state.macroSlots[11].keyCode, 0x29);
    EXPECT_EQ(state.macroSlots[11].steps[0].delayMs, 5000u);
}

TEST_F(LegacyStreams, RemapTablePairsKeyCodesWithValueBytes)
{
    std::array<uint8_t, kRemapPayloadSize> payload{};
    payload[0] = 0x04;
    payload[12] = 0x05;
    // Key codes fill the first twelve bytes and each entry's value sits twelve bytes later: 0x04
    // pairs with byte 12 (0x05) and 0x3A at byte 11 pairs with byte 23 (0x07).
    payload[11] = 0x3A; // the twelfth entry
    payload[23] = 0x07;
    SendStream(remapBegin_, 0x99, payload, remapEnd_);

    const KeyboardState& state = firmware_.State();
    EXPECT_EQ(state.remapUploads, 1);
    // Entries whose key byte is zero are left out, which is why ten of the twelve slots give no
    // table entry.
    ASSERT_EQ(state.remapTable.size(), 2u);
    EXPECT_EQ(state.remapTable[0].keyCode, 0x04);
    EXPECT_EQ(state.remapTable[0].value, 0x05);
    EXPECT_EQ(state.remapTable[1].keyCode, 0x3A);
    EXPECT_EQ(state.remapTable[1].value, 0x07);
}

TEST_F(LegacyStreams, MalformedOrSurplusDataIsNotTaken)
{
    std::array<uint8_t, kRemapPayloadSize> payload{};
    payload[0] = 0x04;
    payload[12] = 0x05;
    Block broken = ChunkedReports(0x99, payload)[0];
    broken[56] = 0x06; // the last chunk lost its head

    Send(remapBegin_);
    Send(broken);
    Send(remapEnd_);
    // The stream still counts as an upload at its end, but the damaged data report is refused, so
    // the table ends up empty.
    EXPECT_EQ(firmware_.State().remapUploads, 1);
    EXPECT_TRUE(firmware_.State().remapTable.empty());

    // A remap stream carries one data report; a second one is refused.
    Send(remapBegin_);
    Send(ChunkedReports(0x99, payload)[0]);
    Send(ChunkedReports(0x99, std::array<uint8_t, 48>{0x09, 0x09})[0]);
    Send(remapEnd_);
    ASSERT_EQ(firmware_.State().remapTable.size(), 1u);
    EXPECT_EQ(firmware_.State().remapTable[0].keyCode, 0x04);
    // The two refusals are the damaged report of the first stream and the surplus data report of
    // the second.
    EXPECT_EQ(firmware_.State().unrecognisedReports, 2);

    // An end without its begin changes nothing.
    Send(macroEnd_);
    EXPECT_EQ(firmware_.State().macroUploads, 0);
}

TEST_F(LegacyStreams, CustomSlotKeysAreTakenBetweenBeginAndEnd)
{
    // The last byte, 1, picks the custom slot to edit; reports with key and state bytes then go
    // into that slot until an 0xFE report closes it.
    Send(MakeBlock({0x07, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x01}));
    EXPECT_EQ(firmware_.State().editingCustomSlot, 1);
    Send(MakeBlock({0x07, 0x12, 0x34, 0x56, 0x78, 0x04, 0x01}));
    Send(MakeBlock({0x07, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00}));
    Send(MakeBlock({0x07, 0x12, 0x34, 0x56, 0x78, 0xFE, 0x00, 0x01}));
    Send(MakeBlock({0x07, 0x12, 0x34, 0x56, 0x78, 0x06, 0x01})); // after the end: refused

    const KeyboardState& state = firmware_.State();
    EXPECT_EQ(state.editingCustomSlot, -1);
    // Each key maps to its pressed flag: 0x04 with 01 becomes true, and 0x05 with 00 becomes
    // false.
    EXPECT_EQ(state.customSlotKeys[1], (std::map<uint8_t, bool>{{0x04, true}, {0x05, false}}));
    EXPECT_TRUE(state.customSlotKeys[0].empty());
    EXPECT_EQ(state.unrecognisedReports, 1);
}

TEST_F(LegacyStreams, FactoryResetClearsWhatTheKeyboardWasTold)
{
    std::array<uint8_t, kRemapPayloadSize> payload{};
    payload[0] = 0x04;
    SendStream(remapBegin_, 0x99, payload, remapEnd_);
    Send(MakeBlock({0x07, 0xFF, 0xFF, 0x03, 0x02, 0x01}));
    // The reset clears the remap table and the light that were sent before it; the upload counter
    // keeps its count.
    Send(MakeBlock({0x07, 0xF0, 0xAA}));

    const KeyboardState& state = firmware_.State();
    EXPECT_EQ(state.factoryResets, 1);
    EXPECT_TRUE(state.remapTable.empty());
    EXPECT_FALSE(state.light.set);
    EXPECT_EQ(state.remapUploads, 1);
}

TEST(FramedFirmware, FactoryResetNeedsBothReportsInOrder)
{
    KeyboardFirmware firmware(KeyboardGeneration::Framed, 200);
    // Arm has the framed header followed by AA bytes, and confirm is the bare header, which on its
    // own is refused as the single-report table shows.
    const Block arm = MakeBlock({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA});
    const Block confirm = MakeBlock({0xBB, 0xAA, 0x99, 0x88});
    const Block light = MakeBlock({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x02, 0x04, 0x01});

    firmware.OnOutputReport(OutputReport(light));
    firmware.OnOutputReport(OutputReport(arm));
    EXPECT_EQ(firmware.State().factoryResets, 0);
    firmware.OnOutputReport(OutputReport(confirm));
    EXPECT_EQ(firmware.State().factoryResets, 1);
    EXPECT_FALSE(firmware.State().light.set);

    // Another command between the two halves cancels the reset.
    firmware.OnOutputReport(OutputReport(arm));
    firmware.OnOutputReport(OutputReport(light));
    firmware.OnOutputReport(OutputReport(confirm));
    EXPECT_EQ(firmware.State().factoryResets, 1);
    // The light command that broke the pair was applied, so the light stays set and the reset
    // count stays at 1.
    EXPECT_TRUE(firmware.State().light.set);
}

TEST(FirmwareVersion, IsAnsweredAsBinaryCodedDecimal)
{
    // 205 becomes the digits 2, 0, 5 packed as 0x0205, and the reply carries it after the 07 02
    // request bytes as 02 05.
    const auto reply = KeyboardFirmware(KeyboardGeneration::Legacy, 205).VersionReply();
    EXPECT_EQ(reply[0], 0x07);
    EXPECT_EQ(reply[1], 0x02);
    EXPECT_EQ(reply[2], 0x05);
    EXPECT_EQ(KeyboardFirmware::ToBcd(1234), 0x1234);
}

} // namespace
