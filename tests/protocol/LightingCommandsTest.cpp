/*
 * Parameterised tests check how LightingCommands sends a stored light setting of profile 1 to an
 * emulated keyboard. The legacy type gets one feature report and the framed type one output
 * report. Nothing is sent and the call returns false when no row matches the shown mode, or when a
 * slot change targets the framed type. Each case may first store one row in a fresh per-model
 * database, then calls SendLightMode or SendLightModeForSlot. It then compares the transport log
 * report by report and checks the keyboard recognised everything it got. A second test drives the
 * per-key editing commands.
 */
#include "protocol/LightingCommands.h"

#include "EmulatedKeyboards.h"
#include "device/Reports.h"
#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Bytes = std::vector<uint8_t>;

// The expected bytes are the whole block MakeBlock builds from the leading bytes, so each
// comparison covers the full report length and not just the listed bytes.
Bytes Feature(std::initializer_list<uint8_t> leading)
{
    const Block block = MakeBlock(leading);
    return Bytes(block.begin(), block.end());
}

// The same block, passed through OutputReport into the form the log holds for an output report.
Bytes Output(std::initializer_list<uint8_t> leading)
{
    return OutputReport(MakeBlock(leading));
}

// Values copied field by field into the LightSetting row; configFunc becomes config_func.
struct Stored {
    int32_t mode;
    int32_t brightness;
    int32_t speed;
    int32_t configFunc;
};

enum class Send { LightMode, LightModeForSlot };

// shownMode and customSlot form the LightSelection that is sent with profile 1; result is the
// expected return value; an empty reports list means nothing may reach the wire.
struct LightCase {
    const char* name;
    int32_t deviceType;
    std::optional<Stored> stored; // the light profile's row, if any
    int32_t shownMode;
    int32_t customSlot;
    Send send;
    bool result;
    std::vector<Bytes> reports; // on the wire, in order
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const LightCase& c, std::ostream* os)
{
    *os << c.name;
}

// Device types handed to CommandsFor and KeyboardFor, which pick the emulated keyboard for each
// case.
constexpr int32_t kLegacy = 150;
constexpr int32_t kFramed = 200;

// Worked example for StoredBrightnessAboveAByte: 260 is 0x104 and 258 is 0x102, so the reports
// carry 0x04 and 0x02. Only rows whose configFunc is 0x101 or 0x103 carry the slot in the last
// legacy byte; configFunc 3 leaves it 0x00.
std::vector<LightCase> Cases()
{
    return {
        {"LegacyModeOne", kLegacy, Stored{1, 3, 2, 3}, 1, 0, Send::LightMode, true,
         {Feature({0x07, 0xFF, 0xFF, 0x00, 0x03, 0x02, 0x00, 0x00})}},
        {"FramedModeOne", kFramed, Stored{1, 3, 2, 3}, 1, 0, Send::LightMode, true,
         {Output({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x03, 0x02})}},
        {"LegacyModeFourWithoutCustomFlagSendsNoSlot", kLegacy, Stored{4, 2, 1, 3}, 4, 1, Send::LightMode, true,
         {Feature({0x07, 0xFF, 0xFF, 0x03, 0x02, 0x01, 0x00, 0x00})}},
        {"LegacyModeFourWithCustomFlagSendsTheSlot", kLegacy, Stored{4, 2, 1, 0x101}, 4, 1, Send::LightMode, true,
         {Feature({0x07, 0xFF, 0xFF, 0x03, 0x02, 0x01, 0x00, 0x01})}},
        {"LegacyModeTwoCustomSlotTwo", kLegacy, Stored{2, 4, 4, 0x103}, 2, 2, Send::LightMode, true,
         {Feature({0x07, 0xFF, 0xFF, 0x01, 0x04, 0x04, 0x00, 0x02})}},
        {"FramedCustomModeSendsNoSlot", kFramed, Stored{2, 4, 4, 0x103}, 2, 2, Send::LightMode, true,
         {Output({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x01, 0x04, 0x04})}},
        {"FramedModeOneBrightnessFourSpeedZero", kFramed, Stored{1, 4, 0, 1}, 1, 0, Send::LightMode, true,
         {Output({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x04, 0x00})}},
        {"FramedModeFour", kFramed, Stored{4, 1, 3, 3}, 4, 0, Send::LightMode, true,
         {Output({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x03, 0x01, 0x03})}},
        {"StoredBrightnessAboveAByteSendsItsLowBits", kLegacy, Stored{3, 260, 2, 3}, 3, 0, Send::LightMode, true,
         {Feature({0x07, 0xFF, 0xFF, 0x02, 0x04, 0x02, 0x00, 0x00})}},
        {"FramedStoredBrightnessAboveAByte", kFramed, Stored{3, 260, 258, 3}, 3, 0, Send::LightMode, true,
         {Output({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x02, 0x04, 0x02})}},
        {"NoStoredSettingSendsNothing", kLegacy, std::nullopt, 3, 0, Send::LightMode, false, {}},
        {"AnotherModeStoredSendsNothing", kFramed, Stored{5, 1, 1, 3}, 3, 0, Send::LightMode, false, {}},
        {"SlotChangeOnLegacySendsAtOnce", kLegacy, Stored{7, 4, 2, 0x101}, 7, 2, Send::LightModeForSlot, true,
         {Feature({0x07, 0xFF, 0xFF, 0x06, 0x04, 0x02, 0x00, 0x02})}},
        {"SlotChangeOnFramedSendsNothing", kFramed, Stored{7, 4, 2, 0x101}, 7, 2, Send::LightModeForSlot, false, {}},
        {"SlotChangeWithoutSettingSendsNothing", kLegacy, std::nullopt, 7, 1, Send::LightModeForSlot, false, {}},
    };
}

class LightMode : public EmulatedKeyboards, public testing::WithParamInterface<LightCase> {
protected:
    // An ASSERT in SetUp ends the case before the test body runs when the database cannot be
    // opened in the scratch folder.
    void SetUp() override { ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), u"ORVA 87_V1")); }

    ScratchFolder folder_;
    ProfileDatabase db_;
};

TEST_P(LightMode, SendsTheStoredSettingAsLaidOut)
{
    const LightCase& c = GetParam();
    // Without a stored value the database holds no light row at all, which is the case where
    // nothing should be sent.
    if (c.stored) {
        LightSetting setting;
        setting.profile = 1;
        setting.name = u"901";
        setting.mode = c.stored->mode;
        setting.brightness = c.stored->brightness;
        setting.speed = c.stored->speed;
        setting.config_func = c.stored->configFunc;
        // A zero return fails the case here, before any command runs against a missing row.
        ASSERT_NE(db_.AddLightSetting(setting), 0);
    }
    LightingCommands commands(db_, CommandsFor(c.deviceType));
    // Profile 1 matches the profile of the stored row.
    const LightSelection selection{1, c.shownMode, c.customSlot};
    const bool sent = c.send == Send::LightMode ? commands.SendLightMode(selection)
                                                 : commands.SendLightModeForSlot(selection);
    EXPECT_EQ(sent, c.result);

    const std::vector<LoggedReport> log = transport_->Log().Entries();
    // The size is checked as an ASSERT first, so the loop never indexes c.reports past its end.
    ASSERT_EQ(log.size(), c.reports.size());
    for (size_t i = 0; i < log.size(); ++i) {
        // Every report must have gone to the keyboard of the case's own device type.
        EXPECT_EQ(log[i].keyboard, KeyboardFor(c.deviceType).Name());
        EXPECT_EQ(log[i].bytes, c.reports[i]) << "report " << i;
    }
    // Any report the emulator could not parse counts as a failure, even when the bytes matched.
    EXPECT_EQ(KeyboardFor(c.deviceType).State().unrecognisedReports, 0);
}

INSTANTIATE_TEST_SUITE_P(Lighting, LightMode, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The slot's editing commands: begin, one report per key that was hit, end;
// a click beside the keys (code 0) sends nothing.
TEST_F(EmulatedKeyboards, PerKeyEditingSendsOneReportPerHitKey)
{
    ProfileDatabase db; // never read by the editing commands
    LightingCommands commands(db, CommandsFor(kLegacyType));
    // Begin and end both name slot 1, the slot whose key map is checked below.
    commands.SendCustomLightBegin(1);
    commands.SendCustomLightKey(0x04, true);
    commands.SendCustomLightKey(0, true);
    commands.SendCustomLightKey(0x05, false);
    commands.SendCustomLightEnd(1);

    const std::vector<LoggedReport> log = transport_->Log().Entries();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].bytes, Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x01}));
    EXPECT_EQ(log[1].bytes, Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x04, 0x01}));
    EXPECT_EQ(log[2].bytes, Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00}));
    EXPECT_EQ(log[3].bytes, Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0xFE, 0x00, 0x01}));
    // The emulator keeps one on/off entry per key code in the slot; code 0 leaves no entry.
    EXPECT_EQ(legacy_->State().customSlotKeys[1], (std::map<uint8_t, bool>{{0x04, true}, {0x05, false}}));
}

} // namespace
