#include "device/HidDeviceManager.h"
#include "device/HidapiTransport.h"
#include "device/InterfacePath.h"

#include "FakeHidrawNodes.h"
#include "Reports.h"
#include "support/FakeHidapi.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fake = fake_hidapi;

// Report descriptors: two collections side by side on one node, and the
// command collection with the request collection nested inside it.
const std::vector<uint8_t> kSideBySide = {
    0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x02, 0xB1, 0x02, 0xC0, // FF01/1
    0x06, 0xFF, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x02, 0x81, 0x02, 0xC0, // FFFF/1
};
const std::vector<uint8_t> kNested = {
    0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01,       // FF01/1
    0x06, 0xFF, 0xFF, 0x09, 0x01, 0xA1, 0x02, 0xC0, //   FFFF/1 inside it
    0xC0,
};

std::vector<uint8_t> Bytes(const Block& block)
{
    return {block.begin(), block.end()};
}

fake::Device Collection(const char* node, uint16_t usagePage, uint16_t productId = 0x0001)
{
    return {node, 0x1209, productId, usagePage, 0x0001, 1};
}

// A manager on the hidapi transport, over the fake library and fake nodes.
class FakeHidapiTest : public testing::Test {
protected:
    FakeHidapiTest()
    {
        fake::Reset();
        manager_.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
        manager_.AddAcceptedDevice(0x1209, 0x0002, u"VID_1209&PID_0002");
    }
    ~FakeHidapiTest() override { fake::Reset(); }

    std::shared_ptr<FakeHidrawNodes> nodes_ = std::make_shared<FakeHidrawNodes>();
    std::shared_ptr<HidapiTransport> transport_ = std::make_shared<HidapiTransport>(nodes_);
    HidDeviceManager manager_{transport_};
};

// What each kind of transfer hands hidapi: the legacy generation's 64-byte
// feature reports beginning with report id 7, the framed generation's 65-byte
// output reports (report id 0, then BB AA 99 88), and the version query's
// 64-byte get-feature request 07 02.
struct WireCase {
    const char* name;
    std::function<void(HidDeviceManager&)> transfer;
    const char* function;
    std::vector<uint8_t> leading;
};

void PrintTo(const WireCase& c, std::ostream* os)
{
    *os << c.name;
}

const Block kLegacyLight = MakeBlock({0x07, 0xFF, 0xFF, 0x00, 0x03, 0x02});
const Block kFramedLight = MakeBlock({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x03, 0x02});

std::vector<WireCase> WireCases()
{
    return {
        {"PacedFeatureReport", [](HidDeviceManager& m) { m.SendFeatureReportPaced(kLegacyLight, 0); },
         "hid_send_feature_report", {kLegacyLight.begin(), kLegacyLight.end()}},
        {"FeatureReport", [](HidDeviceManager& m) { m.SendFeatureReport(kLegacyLight, 0); },
         "hid_send_feature_report", {kLegacyLight.begin(), kLegacyLight.end()}},
        {"OutputReport", [](HidDeviceManager& m) { m.WriteOutputReport(kFramedLight, 0); }, "hid_write",
         OutputReport(kFramedLight)},
        {"VersionQuery",
         [](HidDeviceManager& m) {
             int32_t version = 0;
             m.QueryFirmwareVersion(version, 0);
         },
         "hid_get_feature_report", {0x07, 0x02}},
    };
}

class WireFormat : public FakeHidapiTest, public testing::WithParamInterface<WireCase> {};

TEST_P(WireFormat, HidapiGetsTheWholeReport)
{
    const WireCase& c = GetParam();
    fake::SetDevices({Collection("/dev/hidraw3", 0xFF01)});
    fake::ScriptFeatureReplies({Bytes(MakeBlock({0x07, 0x02, 0x05}))});
    manager_.Refresh();
    ASSERT_EQ(manager_.DeviceCount(), 1);
    const size_t before = fake::Calls().size();

    c.transfer(manager_);

    const std::vector<fake::Call> calls = fake::Calls();
    ASSERT_EQ(calls.size(), before + 1) << "one call, and nothing library-wide";
    const fake::Call& call = calls.back();
    EXPECT_EQ(call.function, c.function);
    EXPECT_EQ(call.path, "/dev/hidraw3");
    std::vector<uint8_t> expected = c.leading;
    expected.resize(call.function == std::string("hid_write") ? 65 : 64, 0x00);
    EXPECT_EQ(call.length, expected.size());
    EXPECT_EQ(call.bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Transfers, WireFormat, testing::ValuesIn(WireCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// hidapi 0.13 lists a pair for nested collections too, and may list one
// twice; the transport lists what the node's report descriptor has at its top
// level, once, and the manager opens each command collection once.
struct ListingCase {
    const char* name;
    std::vector<fake::Device> listed;
    std::vector<uint8_t> descriptor; // of /dev/hidraw3; empty: unreadable
    std::vector<uint16_t> usagePages; // of the interfaces, in order
    int opens;                        // by the manager's refresh
};

void PrintTo(const ListingCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ListingCase> ListingCases()
{
    const fake::Device command = Collection("/dev/hidraw3", 0xFF01);
    const fake::Device request = Collection("/dev/hidraw3", 0xFFFF);
    return {
        {"NestedCollectionIsDropped", {command, request}, kNested, {0xFF01}, 1},
        {"TwoTopLevelCollectionsOnOneNode", {command, request}, kSideBySide, {0xFF01, 0xFFFF}, 1},
        {"DuplicateIsListedOnce", {command, request, command}, kSideBySide, {0xFF01, 0xFFFF}, 1},
        {"DuplicateWithoutDescriptor", {command, command, request}, {}, {0xFF01, 0xFFFF}, 1},
        {"SameCollectionOnTwoNodes", {command, Collection("/dev/hidraw4", 0xFF01)}, {}, {0xFF01, 0xFF01}, 2},
    };
}

class Listing : public FakeHidapiTest, public testing::WithParamInterface<ListingCase> {};

TEST_P(Listing, OneInterfacePerTopLevelCollection)
{
    const ListingCase& c = GetParam();
    fake::SetDevices(c.listed);
    nodes_->Set("/dev/hidraw3", {.descriptor = c.descriptor});

    const std::vector<HidInterfaceInfo> interfaces = transport_->Enumerate();
    std::vector<uint16_t> pages;
    for (const HidInterfaceInfo& info : interfaces) {
        pages.push_back(info.usagePage);
        EXPECT_TRUE(info.path.starts_with(u"\\\\?\\HID#VID_1209&PID_0001&MI_01#/dev/hidraw")) << TextToUtf8(info.path);
    }
    EXPECT_EQ(pages, c.usagePages);

    manager_.Refresh();
    EXPECT_EQ(manager_.DeviceCount(), c.opens);
    EXPECT_EQ(fake::CallsOf("hid_open_path").size(), static_cast<size_t>(c.opens));
}

INSTANTIATE_TEST_SUITE_P(Enumerate, Listing, testing::ValuesIn(ListingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// At a plug the refresh starts with the first node udev has finished, and the
// keyboard's other nodes may still be root's: an open refused on a node udev
// has not settled is waited for, and is no reason to tell the user to install
// the device rule.
struct AccessCase {
    const char* name;
    std::vector<bool> opens;     // the fake library's answers
    HidOpenStatus whyNotOpened;  // the node's, after a failed open
    int unsettledQueries;        // -1: udev never finishes
    HidOpenStatus status;
    bool refusalReported;        // a PermissionDenied among the unopened
};

void PrintTo(const AccessCase& c, std::ostream* os)
{
    *os << c.name;
}

const AccessCase kAccessCases[] = {
    {"RefusedUntilUdevIsDone", {false, true}, HidOpenStatus::PermissionDenied, 1, HidOpenStatus::Opened, false},
    {"RefusedAfterUdevIsDone", {false, false}, HidOpenStatus::PermissionDenied, 0, HidOpenStatus::PermissionDenied,
     true},
    {"UdevNeverDone", std::vector<bool>(20, false), HidOpenStatus::PermissionDenied, -1, HidOpenStatus::NotFound,
     false},
    {"GoneMeanwhile", {false}, HidOpenStatus::NotFound, 0, HidOpenStatus::NotFound, false},
};

class Access : public FakeHidapiTest, public testing::WithParamInterface<AccessCase> {};

TEST_P(Access, RefusalIsReportedOnlyOnceUdevIsDone)
{
    const AccessCase& c = GetParam();
    fake::SetDevices({Collection("/dev/hidraw3", 0xFF01)});
    fake::ScriptOpens("/dev/hidraw3", c.opens);
    nodes_->Set("/dev/hidraw3", {.whyNotOpened = c.whyNotOpened, .unsettledQueries = c.unsettledQueries, .descriptor = {}});

    manager_.Refresh();
    EXPECT_EQ(manager_.DeviceCount(), c.status == HidOpenStatus::Opened ? 1 : 0);
    const std::vector<UnopenedInterface> unopened = manager_.UnopenedInterfaces();
    if (c.status == HidOpenStatus::Opened) {
        EXPECT_TRUE(unopened.empty());
    } else {
        ASSERT_EQ(unopened.size(), 1u);
        EXPECT_EQ(unopened[0].status, c.status);
    }
    EXPECT_EQ(manager_.AccessStillRefused(), c.refusalReported);
    EXPECT_EQ(fake::OpenDevices(), manager_.DeviceCount()) << "every failed attempt leaves nothing open";
}

INSTANTIATE_TEST_SUITE_P(Open, Access, testing::ValuesIn(kAccessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The version is read from a whole reply only: hidapi returns the length the
// keyboard answered, and a short reply leaves the request in the buffer.
struct ReplyCase {
    const char* name;
    std::vector<std::vector<uint8_t>> replies;
    bool answered;
    int32_t version;
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ReplyCase> ReplyCases()
{
    const std::vector<uint8_t> whole = Bytes(MakeBlock({0x07, 0x02, 0x05}));
    const std::vector<uint8_t> foreign = Bytes(MakeBlock({0x00, 0x01, 0x07}));
    return {
        {"WholeReply", {whole}, true, 0x0205},
        {"OneByte", {{0x07}}, false, -5},
        {"ThreeBytes", {{0x07, 0x02, 0x05}}, false, -5},
        {"ForeignThenWhole", {foreign, whole}, true, 0x0205},
        {"ForeignThenOneByte", {foreign, {0x07}}, false, -5},
        {"Failed", {{}}, false, -5},
    };
}

class FirmwareReply : public FakeHidapiTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(FirmwareReply, ShortReplyIsNoVersion)
{
    const ReplyCase& c = GetParam();
    fake::SetDevices({Collection("/dev/hidraw3", 0xFF01)});
    fake::ScriptFeatureReplies(c.replies);
    manager_.Refresh();

    int32_t version = -5;
    EXPECT_EQ(manager_.QueryFirmwareVersion(version, 0), c.answered);
    EXPECT_EQ(version, c.version);
}

INSTANTIATE_TEST_SUITE_P(Replies, FirmwareReply, testing::ValuesIn(ReplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// hidapi stays initialised while any transport lives: a transport made and
// dropped beside the manager's (as the simulator's composition does) must not
// shut the library down under it.
TEST_F(FakeHidapiTest, LibraryIsInitialisedOnceAndShutDownByTheLastTransport)
{
    auto second = std::make_unique<HidapiTransport>(nodes_);
    second.reset();
    EXPECT_TRUE(fake::CallsOf("hid_exit").empty());
    transport_.reset();
    manager_.UseTransport(nullptr);
    EXPECT_EQ(fake::CallsOf("hid_exit").size(), 1u);
}

// The request interface keeps input from the moment it is opened, not from
// its first read.
TEST_F(FakeHidapiTest, InputIsKeptFromTheOpen)
{
    fake::SetDevices({Collection("/dev/hidraw3", 0xFFFF)});
    HidOpenResult opened = transport_->Open(transport_->Enumerate().at(0).path);
    ASSERT_EQ(opened.status, HidOpenStatus::Opened);
    EXPECT_EQ(nodes_->InputOpens("/dev/hidraw3"), 1);
    const uint8_t request[] = {0x05, 0x00, 0x21, 0x00};
    ASSERT_EQ(::write(nodes_->InputWriter("/dev/hidraw3"), request, sizeof request), 4);

    std::array<uint8_t, 4> report{};
    EXPECT_EQ(opened.connection->Read(report, 0), 4);
    EXPECT_EQ(report[2], 0x21);
    nodes_->HangUp("/dev/hidraw3");
    EXPECT_EQ(opened.connection->Read(report, 3000), kHidInterfaceGone);
}

} // namespace
