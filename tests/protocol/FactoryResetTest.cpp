/*
 * Tests RunFactoryReset on both keyboard generations: which reset reports go out, the pauses
 * between them, and which refill callbacks run afterwards and in what order. Recording supplies
 * callbacks that note their name together with the number of reports sent by the time they run, so
 * one list shows both order and timing relative to the reset.
 */
#include "protocol/FactoryReset.h"

#include "EmulatedKeyboards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FactoryResetTest : public EmulatedKeyboards {
protected:
    // Records the refills in the order they run, with the reports sent by then.
    FactoryResetRefill Recording()
    {
        // A note such as "macros:1" means only one report had been logged when that refill ran.
        auto note = [this](const char* step) {
            return [this, step] {
                std::string line = step;
                line += ':';
                line += std::to_string(transport_->Log().Entries().size());
                steps_.push_back(line);
            };
        };
        return {note("macros"), note("profiles"), note("lights")};
    }
    std::vector<std::string> steps_;
};

TEST_F(FactoryResetTest, LegacyResetsThenRefillsMacrosProfilesAndLights)
{
    KeyboardCommands commands = CommandsFor(kLegacyType);
    RunFactoryReset(commands, Recording());
    // The legacy reset is a single report, after which all three refills run in the order macros,
    // profiles, lights.
    EXPECT_EQ(steps_, (std::vector<std::string>{"macros:1", "profiles:1", "lights:1"}));
    EXPECT_EQ(legacy_->State().factoryResets, 1);
    EXPECT_EQ(legacy_->State().unrecognisedReports, 0);
    EXPECT_TRUE(framed_->Log().empty());
}

TEST_F(FactoryResetTest, LegacyRefillsWhenTheKeyboardHasSettled)
{
    KeyboardCommands commands = CommandsFor(kLegacyType);
    // The refill marks its moment in the keyboard's log with a request report.
    RunFactoryReset(commands, {[this] { legacy_->SendRequest(1); }, {}, {}});
    const std::vector<LoggedReport> log = legacy_->Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].direction, ReportDirection::FeatureSet);
    EXPECT_EQ(log[1].direction, ReportDirection::Input);
    // The refill's request report must come at least 100 ms after the reset report, so the
    // keyboard gets time to settle.
    EXPECT_GE(log[1].timeUs - log[0].timeUs, 100'000);
}

TEST_F(FactoryResetTest, FramedSendsTwoReportsApartThenRefillsTheLights)
{
    KeyboardCommands commands = CommandsFor(kFramedType);
    RunFactoryReset(commands, Recording());
    // The framed reset runs only the lights refill, after both reports, and those two are at least
    // 1.6 s apart.
    EXPECT_EQ(steps_, (std::vector<std::string>{"lights:2"}));
    const std::vector<LoggedReport> log = framed_->Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].direction, ReportDirection::Output);
    EXPECT_EQ(log[1].direction, ReportDirection::Output);
    EXPECT_GE(log[1].timeUs - log[0].timeUs, 1'600'000);
    EXPECT_EQ(framed_->State().factoryResets, 1);
    EXPECT_EQ(framed_->State().unrecognisedReports, 0);
}

TEST_F(FactoryResetTest, RefillsThatAreNotThereYetAreSkipped)
{
    KeyboardCommands commands = CommandsFor(kLegacyType);
    // With every refill left empty, the reset report is still sent and counted.
    RunFactoryReset(commands, {});
    EXPECT_EQ(legacy_->State().factoryResets, 1);
}

} // namespace
