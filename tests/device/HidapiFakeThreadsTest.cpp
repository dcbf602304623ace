#include "device/HidDeviceManager.h"
#include "device/HidapiTransport.h"
#include "device/PresenceWatcher.h"

#include "FakeHidrawNodes.h"
#include "Reports.h"
#include "ThreadWaits.h"
#include "support/FakeHidapi.h"

#include <gtest/gtest.h>

#include <hidapi.h>

#include <thread>

namespace {

namespace fake = fake_hidapi;
using namespace std::chrono_literals;

struct Request {
    int32_t deviceType;
    uint8_t actionId;
};

// Both vendor collections as top-level collections of one node.
const std::vector<uint8_t> kBothCollections = {
    0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xC0, // FF01/1
    0x06, 0xFF, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xC0, // FFFF/1
};

class FakeHidapiThreads : public testing::Test {
protected:
    FakeHidapiThreads() { fake::Reset(); }
    ~FakeHidapiThreads() override { fake::Reset(); }

    std::unique_ptr<PresenceWatcher> MakeWatcher(uint16_t productId, int32_t deviceType)
    {
        auto watcher = std::make_unique<PresenceWatcher>(
            transport_, [this](int32_t type, uint8_t action) { requests_.Add({type, action}); });
        watcher->Start(0x1209, productId, deviceType);
        return watcher;
    }
    bool SendRequest(const std::string& node, uint8_t actionId)
    {
        const uint8_t report[] = {0x05, 0x00, actionId, 0x00};
        return ::write(nodes_->InputWriter(node), report, sizeof report) == 4;
    }

    std::shared_ptr<FakeHidrawNodes> nodes_ = std::make_shared<FakeHidrawNodes>();
    std::shared_ptr<HidapiTransport> transport_ = std::make_shared<HidapiTransport>(nodes_);
    Inbox<Request> requests_;
};

// The device list's refreshes and the watchers' opens run on several threads
// at once; hidapi's library-wide calls must still come one at a time. The
// first part shows that the fake library sees a race when there is one.
TEST_F(FakeHidapiThreads, LibraryWideCallsNeverOverlap)
{
    fake::SetLibraryCallDuration(20ms);
    std::thread first([] { hid_free_enumeration(hid_enumerate(0, 0)); });
    ASSERT_TRUE(Eventually([] { return !fake::CallsOf("hid_enumerate").empty(); }));
    hid_init();
    first.join();
    ASSERT_GT(fake::Overlaps(), 0) << "unlocked calls meet";

    fake::Reset();
    fake::SetLibraryCallDuration(100us);
    fake::SetDevices({{"/dev/hidraw3", 0x1209, 0x0001, 0xFF01, 1, 1}, {"/dev/hidraw4", 0x1209, 0x0001, 0xFFFF, 1, 2}});
    fake::ScriptOpens("/dev/hidraw4", std::vector<bool>(1000, false));
    nodes_->Set("/dev/hidraw4", {.whyNotOpened = HidOpenStatus::Failed, .descriptor = {}});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 25; ++i) {
                // Transports come and go too (hid_init, hid_exit).
                HidapiTransport own(nodes_);
                HidapiTransport& transport = t % 2 == 0 ? *transport_ : own;
                for (const HidInterfaceInfo& info : transport.Enumerate())
                    transport.Open(info.path);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(fake::Overlaps(), 0);
    EXPECT_GE(fake::CallsOf("hid_error").size(), 100u) << "the failed opens read the error text";
    EXPECT_EQ(fake::OpenDevices(), 0);
}

// A pulled keyboard hangs up the request interface: the watcher stops reading
// instead of trying its dead descriptor again and again, and reads once more
// after the next Open.
TEST_F(FakeHidapiThreads, HungUpRequestInterfaceEndsTheReading)
{
    fake::SetDevices({{"/dev/hidraw5", 0x1209, 0x0001, 0xFFFF, 1, 2}});
    auto watcher = MakeWatcher(0x0001, 101);
    ASSERT_TRUE(Eventually([&] { return watcher->IsReading(); }));
    ASSERT_TRUE(SendRequest("/dev/hidraw5", 0x12));
    ASSERT_TRUE(requests_.WaitFor(1));

    nodes_->HangUp("/dev/hidraw5");
    EXPECT_TRUE(Eventually([&] { return !watcher->IsReading(); }));
    EXPECT_EQ(watcher->OpenCount(), 1);

    watcher->Open();
    ASSERT_TRUE(Eventually([&] { return watcher->OpenCount() == 2 && watcher->IsReading(); }));
    ASSERT_TRUE(SendRequest("/dev/hidraw5", 0x13));
    ASSERT_TRUE(requests_.WaitFor(2));
    EXPECT_EQ(requests_.Items()[1].actionId, 0x13);
}

// A keyboard with both vendor collections on one node: the device list opens
// it for commands and the watcher for requests, once each, and both work.
TEST_F(FakeHidapiThreads, CommandAndRequestCollectionsShareANode)
{
    fake::SetDevices({{"/dev/hidraw3", 0x1209, 0x0001, 0x0001, 0x0006, 0},
                      {"/dev/hidraw4", 0x1209, 0x0001, 0xFF01, 1, 1},
                      {"/dev/hidraw4", 0x1209, 0x0001, 0xFFFF, 1, 1}});
    nodes_->Set("/dev/hidraw4", {.descriptor = kBothCollections});
    HidDeviceManager manager(transport_);
    manager.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
    manager.Refresh();
    ASSERT_EQ(manager.DeviceCount(), 1);
    auto watcher = MakeWatcher(0x0001, 101);
    ASSERT_TRUE(Eventually([&] { return watcher->IsReading(); }));
    EXPECT_EQ(fake::CallsOf("hid_open_path").size(), 2u);

    EXPECT_TRUE(manager.SendFeatureReport(MakeBlock({0x07, 0x23}), 0));
    ASSERT_EQ(fake::CallsOf("hid_send_feature_report").size(), 1u);
    EXPECT_EQ(fake::CallsOf("hid_send_feature_report")[0].path, "/dev/hidraw4");
    ASSERT_TRUE(SendRequest("/dev/hidraw4", 0x21));
    ASSERT_TRUE(requests_.WaitFor(1));
    EXPECT_EQ(requests_.Items()[0].actionId, 0x21);
}

} // namespace
