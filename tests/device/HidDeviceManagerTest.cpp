/*
 * Tests HidDeviceManager over emulated keyboards, with the fixture accepting vendor 0x1209 for
 * products 0x0001 and 0x0002 by their path text. Each test adds keyboards, calls Refresh, and then
 * checks which command interfaces were kept, at which positions FindDevice finds them, and what
 * the transfers did. The transport's shared report log, counted by Reports, proves when nothing
 * was sent at all. Parameterized suites give each case a name field that is used both in the test
 * name and by PrintTo.
 */
#include "device/EmulatedHidTransport.h"
#include "device/HidDeviceManager.h"

#include "Reports.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

const Block kMusicLevel = MakeBlock({0x07, 0x23, 0x45, 0x67, 0x89, 0x01, 0x20});
const Block kLegacyLight = MakeBlock({0x07, 0xFF, 0xFF, 0x00, 0x03, 0x02, 0x00, 0x00});
// The framed light goes out as an output report, not a feature report, in the transfer test below.
const Block kFramedLight = MakeBlock({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x03, 0x02});

// Only product 0x0002 is made a framed keyboard; any other id, such as 0x0003, gives a legacy one.
EmulatedKeyboardSetup Keyboard(const char* name, uint16_t productId)
{
    EmulatedKeyboardSetup setup;
    setup.name = name;
    setup.productId = productId;
    setup.generation = productId == 0x0002 ? KeyboardGeneration::Framed : KeyboardGeneration::Legacy;
    return setup;
}

// A manager over emulated keyboards, configured for the two shipped ids.
class ManagerTest : public testing::Test {
protected:
    ManagerTest()
    {
        manager_.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
        manager_.AddAcceptedDevice(0x1209, 0x0002, u"VID_1209&PID_0002");
    }
    std::shared_ptr<EmulatedKeyboard> Add(const EmulatedKeyboardSetup& setup) { return transport_->AddKeyboard(setup); }
    // Counts entries across every keyboard on the transport, not just one.
    size_t Reports() const { return transport_->Log().Entries().size(); }

    std::shared_ptr<EmulatedHidTransport> transport_ = std::make_shared<EmulatedHidTransport>();
    HidDeviceManager manager_{transport_};
};

struct ListCase {
    const char* name;
    std::vector<EmulatedKeyboardSetup> keyboards;
    // For each entry in list order: the keyboard its transfers reach.
    std::vector<const char*> entries;
    int findLegacy; // FindDevice(0x1209, 0x0001)
    int findFramed; // FindDevice(0x1209, 0x0002)
};

// Without this, gtest would print the case as raw bytes; the name identifies it in failure output.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ListCase> ListCases()
{
    EmulatedKeyboardSetup bare = Keyboard("legacy", 0x0001);
    // The keyboard's ids match a configured pair, but its paths lack the VID/PID text, so Refresh
    // refuses it.
    bare.idsInPaths = false;
    EmulatedKeyboardSetup twoCommand = Keyboard("legacy", 0x0001);
    // Both command interfaces become list entries, and FindDevice gives the first, position 0.
    twoCommand.commandInterfaces = 2;
    EmulatedKeyboardSetup absent = Keyboard("legacy", 0x0001);
    absent.plugged = false;
    EmulatedKeyboardSetup other = Keyboard("other", 0x0003);
    EmulatedKeyboardSetup otherVendor = Keyboard("other", 0x0001);
    // Same product id as the legacy keyboard but another vendor, so no configured pair matches.
    otherVendor.vendorId = 0x1208;
    return {
        {"OnlyTheCommandInterfaceIsKept", {Keyboard("legacy", 0x0001)}, {"legacy"}, 0, -1},
        {"PathWithoutIdTextIsRefused", {bare}, {}, -1, -1},
        {"UnconfiguredIdsAreIgnored", {other, otherVendor}, {}, -1, -1},
        {"AbsentKeyboardIsNotListed", {absent}, {}, -1, -1},
        {"TwoKeyboardsEachFoundAtItsOwnPosition", {Keyboard("framed", 0x0002), Keyboard("legacy", 0x0001)},
         {"framed", "legacy"}, 1, 0},
        {"TwoCommandInterfacesOfOneKeyboard", {twoCommand}, {"legacy", "legacy"}, 0, -1},
    };
}

class ManagerList : public ManagerTest, public testing::WithParamInterface<ListCase> {};

TEST_P(ManagerList, KeepsTheCommandInterfacesOfConfiguredKeyboards)
{
    const ListCase& c = GetParam();
    for (const EmulatedKeyboardSetup& setup : c.keyboards)
        Add(setup);
    manager_.Refresh();

    // The manager counts as open after Refresh even when the list it built is empty.
    EXPECT_TRUE(manager_.IsOpen());
    ASSERT_EQ(manager_.DeviceCount(), static_cast<int>(c.entries.size()));
    EXPECT_EQ(manager_.FindDevice(0x1209, 0x0001), c.findLegacy);
    EXPECT_EQ(manager_.FindDevice(0x1209, 0x0002), c.findFramed);
    for (size_t i = 0; i < c.entries.size(); ++i) {
        // Only a command interface accepts the report, so this also shows the kind of interface.
        EXPECT_TRUE(manager_.SendFeatureReport(kMusicLevel, static_cast<int>(i)));
        const std::vector<LoggedReport> log = transport_->Log().Entries();
        // Each send adds exactly one log entry, and that entry's keyboard name shows which
        // keyboard position i reaches.
        ASSERT_EQ(log.size(), i + 1);
        EXPECT_EQ(log.back().keyboard, c.entries[i]);
    }
    EXPECT_TRUE(manager_.UnopenedInterfaces().empty());
}

INSTANTIATE_TEST_SUITE_P(Refresh, ManagerList, testing::ValuesIn(ListCases()),
                         [](const auto& info) { return std::string(info.param.name); });

enum class ListState { NeverRefreshed, Refreshed, Closed };

struct GuardCase {
    const char* name;
    ListState list;
    int position;
};

void PrintTo(const GuardCase& c, std::ostream* os)
{
    *os << c.name;
}

// With one keyboard the list holds a single entry, so position 1 already lies past its end.
const GuardCase kGuardCases[] = {
    {"NoDevice", ListState::Refreshed, -1},
    {"AtListSize", ListState::Refreshed, 1},
    {"BeyondListSize", ListState::Refreshed, 7},
    {"BeforeFirstRefresh", ListState::NeverRefreshed, 0},
    {"AfterCloseAll", ListState::Closed, 0},
};

class ManagerGuard : public ManagerTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(ManagerGuard, TransfersSendNothing)
{
    const GuardCase& c = GetParam();
    Add(Keyboard("legacy", 0x0001));
    if (c.list != ListState::NeverRefreshed)
        manager_.Refresh();
    if (c.list == ListState::Closed)
        manager_.CloseAll();

    EXPECT_FALSE(manager_.SendFeatureReport(kMusicLevel, c.position));
    // The paced send returns nothing; the report count at the end is what shows it sent nothing.
    manager_.SendFeatureReportPaced(kLegacyLight, c.position);
    EXPECT_FALSE(manager_.WriteOutputReport(kFramedLight, c.position));
    // -5 is a marker: a failed query must leave the caller's value untouched.
    int32_t version = -5;
    EXPECT_FALSE(manager_.QueryFirmwareVersion(version, c.position));
    EXPECT_EQ(version, -5);
    // Zero log entries means none of the four transfers reached any keyboard.
    EXPECT_EQ(Reports(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Position, ManagerGuard, testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, TransfersCarryTheBlocksAsTheKeyboardExpects)
{
    const auto legacy = Add(Keyboard("legacy", 0x0001));
    const auto framed = Add(Keyboard("framed", 0x0002));
    manager_.Refresh();

    manager_.SendFeatureReportPaced(kLegacyLight, manager_.FindDevice(0x1209, 0x0001));
    EXPECT_TRUE(manager_.WriteOutputReport(kFramedLight, manager_.FindDevice(0x1209, 0x0002)));

    const std::vector<LoggedReport> legacyLog = legacy->Log();
    ASSERT_EQ(legacyLog.size(), 1u);
    EXPECT_EQ(legacyLog[0].direction, ReportDirection::FeatureSet);
    // The legacy feature report is logged with exactly the block's bytes.
    EXPECT_EQ(legacyLog[0].bytes, std::vector<uint8_t>(kLegacyLight.begin(), kLegacyLight.end()));
    EXPECT_TRUE(legacy->State().light.set);

    const std::vector<LoggedReport> framedLog = framed->Log();
    ASSERT_EQ(framedLog.size(), 1u);
    EXPECT_EQ(framedLog[0].direction, ReportDirection::Output);
    // The framed keyboard decoded brightness 3 and speed 2 from the block's last two bytes.
    EXPECT_EQ(framedLog[0].bytes, OutputReport(kFramedLight));
    EXPECT_EQ(framed->State().light.brightness, 3);
    EXPECT_EQ(framed->State().light.speed, 2);
}

TEST_F(ManagerTest, PacedReportsAreAtLeast32msApart)
{
    const auto legacy = Add(Keyboard("legacy", 0x0001));
    manager_.Refresh();
    for (int i = 0; i < 6; ++i)
        manager_.SendFeatureReportPaced(kLegacyLight, 0);
    int32_t version = 0;
    manager_.QueryFirmwareVersion(version, 0);

    const std::vector<LoggedReport> log = legacy->Log();
    ASSERT_EQ(log.size(), 7u);
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_GE(log[i].timeUs - log[i - 1].timeUs, 32000) << "report " << i;
}

struct RetryCase {
    const char* name;
    int failures;
    bool result;
    std::vector<bool> attemptsFailed;
};

void PrintTo(const RetryCase& c, std::ostream* os)
{
    *os << c.name;
}

// The manager writes at most twice, so three configured failures still log only two failed
// attempts.
const RetryCase kRetryCases[] = {
    {"FirstWriteGoesThrough", 0, true, {false}},
    {"OneFailureIsRetried", 1, true, {true, false}},
    {"TwoFailuresGiveUp", 2, false, {true, true}},
    {"NoThirdWrite", 3, false, {true, true}},
};

class OutputRetry : public ManagerTest, public testing::WithParamInterface<RetryCase> {};

TEST_P(OutputRetry, WritesOnceMoreAfter32ms)
{
    const RetryCase& c = GetParam();
    const auto framed = Add(Keyboard("framed", 0x0002));
    framed->SetFaults({.failedOutputReports = c.failures});
    manager_.Refresh();

    EXPECT_EQ(manager_.WriteOutputReport(kFramedLight, 0), c.result);
    const std::vector<LoggedReport> log = framed->Log();
    ASSERT_EQ(log.size(), c.attemptsFailed.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].failed, c.attemptsFailed[i]);
        EXPECT_EQ(log[i].bytes, OutputReport(kFramedLight));
    }
    if (log.size() == 2) {
        // The single retry comes no sooner than 32 ms, that is 32000 µs, after the failed write.
        EXPECT_GE(log[1].timeUs - log[0].timeUs, 32000);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, OutputRetry, testing::ValuesIn(kRetryCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct VersionCase {
    const char* name;
    EmulatedFaults faults;
    bool answered;
    int32_t version;
    size_t gets;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Firmware version 205 is answered as the bytes 02 05 and read back as 0x0205. A reply with
// another report id prompts one more get, whose reply is used whatever its first byte. When a get
// fails, or a reply of 1 or 63 bytes arrives, the query returns false and leaves the version as it
// was.
const VersionCase kVersionCases[] = {
    {"ReplyWithReportId7", {}, true, 0x0205, 1},
    {"ForeignReplyThenSecond", {.foreignVersionReplies = 1}, true, 0x0205, 2},
    {"SecondReplyUsedWhateverItsFirstByte", {.foreignVersionReplies = 2}, true, 0x0205, 2},
    {"GetFails", {.failedFeatureGets = 1}, false, -5, 1},
    {"SecondGetFails", {.failedFeatureGets = 1, .answeredGetsBeforeFailures = 1, .foreignVersionReplies = 1}, false, -5, 2},
    // The buffer past a short reply still holds the request 07 02 00 …, which
    // would read as version 0x0200.
    {"OneByteReplyIsNoVersion", {.versionReplyLength = 1}, false, -5, 1},
    {"ReplyOneByteShortIsNoVersion", {.versionReplyLength = 63}, false, -5, 1},
};

class VersionQuery : public ManagerTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionQuery, ReadsTheBinaryCodedVersion)
{
    const VersionCase& c = GetParam();
    EmulatedKeyboardSetup setup = Keyboard("legacy", 0x0001);
    setup.firmwareVersion = 205;
    const auto keyboard = Add(setup);
    keyboard->SetFaults(c.faults);
    manager_.Refresh();

    int32_t version = -5;
    EXPECT_EQ(manager_.QueryFirmwareVersion(version, 0), c.answered);
    EXPECT_EQ(version, c.version);
    // Each get logs one entry, so the log size counts the gets made.
    EXPECT_EQ(keyboard->Log().size(), c.gets);
}

INSTANTIATE_TEST_SUITE_P(Replies, VersionQuery, testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, KeyboardThatRefusesToOpenIsReported)
{
    const auto legacy = Add(Keyboard("legacy", 0x0001));
    legacy->SetFaults({.refuseOpen = true});
    Add(Keyboard("framed", 0x0002));
    manager_.Refresh();

    EXPECT_EQ(manager_.DeviceCount(), 1);
    EXPECT_EQ(manager_.FindDevice(0x1209, 0x0001), -1);
    const std::vector<UnopenedInterface> unopened = manager_.UnopenedInterfaces();
    ASSERT_EQ(unopened.size(), 1u) << "only the command interface is opened";
    EXPECT_EQ(unopened[0].productId, 0x0001);
    EXPECT_EQ(unopened[0].status, HidOpenStatus::PermissionDenied);
    EXPECT_NE(unopened[0].path.find(u"VID_1209&PID_0001&MI_01"), Text::npos);
    // It stays true while the keyboard still refuses the open.
    EXPECT_TRUE(manager_.AccessStillRefused());

    // Access granted since the refresh: the user is not told to fix it.
    legacy->SetFaults({});
    // The answer follows the keyboard's current fault without a Refresh, so access granted since
    // the last listing clears it.
    EXPECT_FALSE(manager_.AccessStillRefused());
    manager_.Refresh();
    EXPECT_EQ(manager_.DeviceCount(), 2);
    EXPECT_TRUE(manager_.UnopenedInterfaces().empty());
}

TEST_F(ManagerTest, UnpluggedKeyboardFailsUntilTheNextRefresh)
{
    Add(Keyboard("legacy", 0x0001));
    manager_.Refresh();
    ASSERT_TRUE(manager_.SendFeatureReport(kMusicLevel, 0));

    transport_->Unplug("legacy");
    EXPECT_FALSE(manager_.SendFeatureReport(kMusicLevel, 0));
    // Handles from before the unplug stay dead, so only a Refresh removes the entry.
    EXPECT_EQ(manager_.DeviceCount(), 1) << "the dead entry stays until the list is rebuilt";
    manager_.Refresh();
    EXPECT_EQ(manager_.DeviceCount(), 0);

    transport_->Plug("legacy");
    // A new Refresh after the plug is needed, because the old handle stays dead even once the
    // keyboard is back.
    manager_.Refresh();
    EXPECT_TRUE(manager_.SendFeatureReport(kMusicLevel, 0));
}

TEST_F(ManagerTest, RefusedFeatureReportIsReportedAsFailure)
{
    const auto legacy = Add(Keyboard("legacy", 0x0001));
    legacy->SetFaults({.failedFeatureReports = 1});
    manager_.Refresh();
    EXPECT_FALSE(manager_.SendFeatureReport(kMusicLevel, 0));
    EXPECT_TRUE(manager_.SendFeatureReport(kMusicLevel, 0));
    // The refused first report left no trace in the keyboard's state; only the accepted second one
    // counts.
    EXPECT_EQ(legacy->State().musicReports, 1);
}

} // namespace
