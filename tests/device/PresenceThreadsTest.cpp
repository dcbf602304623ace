#include "base/Format.h"
#include "device/DeviceChangeMatch.h"
#include "device/EmulatedHidTransport.h"
#include "device/HidDeviceManager.h"
#include "device/PresenceMonitor.h"
#include "device/PresenceWatcher.h"

#include "Reports.h"
#include "ThreadWaits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Request {
    int32_t deviceType;
    uint8_t actionId;
};

class RecordingListener : public DeviceNotificationListener {
public:
    void OnDeviceNotification(DeviceChange change, const Text& interfacePath) override
    {
        seen.Add({change, interfacePath});
    }
    Inbox<std::pair<DeviceChange, Text>> seen;
};

class PresenceWatcherTest : public testing::Test {
protected:
    PresenceWatcherTest()
    {
        EmulatedKeyboardSetup legacy;
        legacy.name = "legacy";
        legacy_ = transport_->AddKeyboard(legacy);
        EmulatedKeyboardSetup framed;
        framed.name = "framed";
        framed.productId = 0x0002;
        framed_ = transport_->AddKeyboard(framed);
    }

    std::unique_ptr<PresenceWatcher> MakeWatcher(uint16_t productId, int32_t deviceType)
    {
        auto watcher = std::make_unique<PresenceWatcher>(
            transport_, [this](int32_t type, uint8_t action) { requests_.Add({type, action}); });
        watcher->Start(0x1209, productId, deviceType);
        return watcher;
    }

    std::shared_ptr<EmulatedHidTransport> transport_ = std::make_shared<EmulatedHidTransport>();
    std::shared_ptr<EmulatedKeyboard> legacy_;
    std::shared_ptr<EmulatedKeyboard> framed_;
    Inbox<Request> requests_;
};

// Report 5 carries the action id in byte 2; reports with other ids are not
// requests.
TEST_F(PresenceWatcherTest, RequestReportsReachTheCallbackWithTheWatchersDeviceType)
{
    auto watcher = MakeWatcher(0x0001, 101);
    ASSERT_TRUE(Eventually([&] { return watcher->IsReading(); }));

    const uint8_t other[] = {0x06, 0x00, 0x33, 0x00};
    ASSERT_TRUE(legacy_->SendInputReport(other));
    ASSERT_TRUE(legacy_->SendRequest(0x12));
    ASSERT_TRUE(legacy_->SendRequest(0xFF));
    ASSERT_TRUE(requests_.WaitFor(2));
    watcher->Stop();
    const std::vector<Request> seen = requests_.Items();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].deviceType, 101);
    EXPECT_EQ(seen[0].actionId, 18);
    EXPECT_EQ(seen[1].actionId, 255);
}

// The keyboard of each watcher is its own: the framed keyboard's request comes
// with the framed device type only.
TEST_F(PresenceWatcherTest, OneWatcherPerKeyboard)
{
    auto legacyWatcher = MakeWatcher(0x0001, 101);
    auto framedWatcher = MakeWatcher(0x0002, 201);
    ASSERT_TRUE(Eventually([&] { return legacyWatcher->IsReading() && framedWatcher->IsReading(); }));
    ASSERT_TRUE(framed_->SendRequest(7));
    ASSERT_TRUE(requests_.WaitFor(1));
    std::this_thread::sleep_for(20ms);
    const std::vector<Request> seen = requests_.Items();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].deviceType, 201);
    EXPECT_EQ(seen[0].actionId, 7);
}

// Stop, Open and the destructor end a read in progress instead of waiting for
// its 3 s time-out, so the window that calls them never freezes.
TEST_F(PresenceWatcherTest, StopAndReopenDoNotWaitForTheRead)
{
    auto watcher = MakeWatcher(0x0001, 101);
    ASSERT_TRUE(Eventually([&] { return watcher->IsReading(); }));
    std::this_thread::sleep_for(20ms); // inside the read by now

    auto start = Clock::now();
    watcher->Open();
    ASSERT_TRUE(Eventually([&] { return watcher->OpenCount() == 2 && watcher->IsReading(); }));
    EXPECT_LT(Clock::now() - start, 1s);
    ASSERT_TRUE(legacy_->SendRequest(3)); // reading goes on after the reopen
    ASSERT_TRUE(requests_.WaitFor(1));

    std::this_thread::sleep_for(20ms);
    start = Clock::now();
    watcher->Stop();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(watcher->IsReading());
    // A stopped watcher opens again on request.
    watcher->Open();
    EXPECT_TRUE(Eventually([&] { return watcher->OpenCount() == 3; }));
    start = Clock::now();
    watcher.reset();
    EXPECT_LT(Clock::now() - start, 1s);
}

// A keyboard pulled out mid-read ends the reading: the watcher does not retry
// its dead handle but waits for the next Open, which finds nothing while the
// keyboard is away and the keyboard again after it is back.
TEST_F(PresenceWatcherTest, KeyboardVanishingMidReadAndComingBack)
{
    auto watcher = MakeWatcher(0x0001, 101);
    ASSERT_TRUE(Eventually([&] { return watcher->IsReading(); }));
    std::this_thread::sleep_for(20ms); // inside the read by now
    ASSERT_TRUE(transport_->Unplug("legacy"));
    ASSERT_TRUE(Eventually([&] { return !watcher->IsReading(); }));
    watcher->Open();
    EXPECT_FALSE(legacy_->SendRequest(1));

    ASSERT_TRUE(transport_->Plug("legacy"));
    watcher->Open();
    ASSERT_TRUE(Eventually([&] { return watcher->IsReading(); }));
    ASSERT_TRUE(legacy_->SendRequest(9));
    ASSERT_TRUE(requests_.WaitFor(1));
    EXPECT_EQ(requests_.Items()[0].actionId, 9);
    EXPECT_EQ(watcher->OpenCount(), 2);
}

// Both collections of a keyboard on one node (one USB interface): the device
// list and the watcher each open the node once, one notification per plug
// reaches the listener, and commands and requests both get through.
TEST_F(PresenceWatcherTest, CommandAndRequestCollectionsOnOneNode)
{
    EmulatedKeyboardSetup setup;
    setup.name = "shared";
    setup.productId = 0x0003;
    setup.sharedNode = true;
    setup.plugged = false;
    const auto shared = transport_->AddKeyboard(setup);
    RecordingListener listener;
    transport_->SetListener(&listener);
    ASSERT_TRUE(transport_->Plug("shared"));
    transport_->SetListener(nullptr);
    // The boot keyboard's node and the shared one.
    EXPECT_EQ(listener.seen.Items().size(), 2u);

    HidDeviceManager manager(transport_);
    manager.AddAcceptedDevice(0x1209, 0x0003, u"VID_1209&PID_0003");
    manager.Refresh();
    ASSERT_EQ(manager.DeviceCount(), 1);
    auto watcher = MakeWatcher(0x0003, 301);
    ASSERT_TRUE(Eventually([&] { return watcher->IsReading(); }));
    EXPECT_EQ(watcher->OpenCount(), 1);

    const Block music = MakeBlock({0x07, 0x23, 0x45, 0x67, 0x89, 0x01, 0x10});
    EXPECT_TRUE(manager.SendFeatureReport(music, 0));
    EXPECT_EQ(shared->State().musicReports, 1);
    ASSERT_TRUE(shared->SendRequest(0x44));
    ASSERT_TRUE(requests_.WaitFor(1));
    EXPECT_EQ(requests_.Items()[0].deviceType, 301);
    EXPECT_EQ(requests_.Items()[0].actionId, 0x44);
}

// A request interface the user may not open, a keyboard without one, a
// keyboard that is not there and no transport at all: the watcher idles, nothing hangs, and Stop is
// still immediate.
TEST_F(PresenceWatcherTest, NothingToReadIsNoFault)
{
    EmulatedFaults refuse;
    refuse.refuseOpen = true;
    legacy_->SetFaults(refuse);
    EmulatedKeyboardSetup plain;
    plain.name = "plain";
    plain.productId = 0x0003;
    plain.requestInterface = false;
    transport_->AddKeyboard(plain);

    std::vector<std::unique_ptr<PresenceWatcher>> watchers;
    watchers.push_back(MakeWatcher(0x0001, 101));
    watchers.push_back(MakeWatcher(0x0003, 102));
    watchers.push_back(MakeWatcher(0x0009, 103));
    watchers.push_back(std::make_unique<PresenceWatcher>(nullptr, [](int32_t, uint8_t) {}));
    watchers.back()->Start(0x1209, 0x0001, 104);
    std::this_thread::sleep_for(30ms);
    for (const auto& watcher : watchers) {
        EXPECT_FALSE(watcher->IsReading());
        watcher->Open();
    }
    const auto start = Clock::now();
    watchers.clear();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_TRUE(requests_.Items().empty());
}

// The controller's side of a plug: the transport's notifications are matched
// against the keyboard entries and every matched one reopens every watcher.
// 100 plugs and unplugs in a row queue one task per matched notification and
// leave the watchers reading the keyboard as it ends up.
class PlugBurst : public PresenceWatcherTest, public DeviceNotificationListener {
protected:
    void OnDeviceNotification(DeviceChange change, const Text& interfacePath) override
    {
        const DeviceChangeOutcome outcome = MatchDeviceChange(DeviceEventOf(change), {kDeviceInterfaceHeader, interfacePath}, entries_);
        if (!outcome.matched)
            return;
        tasks_.push_back(outcome.task);
        for (const auto& watcher : watchers_)
            watcher->Open();
    }

    std::vector<KeyboardEntry> entries_;
    std::vector<std::unique_ptr<PresenceWatcher>> watchers_;
    std::vector<int32_t> tasks_;
};

TEST_F(PlugBurst, HundredPlugsAndUnplugs)
{
    for (const auto& [type, productId] : {std::pair{101, 0x0001}, std::pair{201, 0x0002}}) {
        KeyboardEntry entry;
        entry.deviceType = type;
        entry.vendorId = 0x1209;
        entry.productId = productId;
        entry.pathPattern = FormatText(u"VID_%04X&PID_%04X", 0x1209, productId);
        entry.connected = 1;
        entries_.push_back(entry);
        watchers_.push_back(MakeWatcher(static_cast<uint16_t>(productId), type));
    }
    transport_->SetListener(this);
    const auto start = Clock::now();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(transport_->Unplug("legacy"));
        ASSERT_TRUE(transport_->Plug("legacy"));
        entries_[0].connected = 1; // as the refresh after an arrival sets it
    }
    EXPECT_LT(Clock::now() - start, 2s);
    transport_->SetListener(nullptr);

    // Three interfaces per keyboard: three tasks per arrival, one per removal.
    std::vector<int32_t> expected;
    for (int i = 0; i < 50; ++i)
        expected.insert(expected.end(), {kRemovalTask, kArrivalTask, kArrivalTask, kArrivalTask});
    EXPECT_EQ(tasks_, expected);

    ASSERT_TRUE(Eventually([&] { return watchers_[0]->IsReading() && watchers_[1]->IsReading(); }));
    ASSERT_TRUE(legacy_->SendRequest(4));
    ASSERT_TRUE(framed_->SendRequest(5));
    ASSERT_TRUE(requests_.WaitFor(2));
    watchers_.clear();
    EXPECT_EQ(requests_.Items().size(), 2u);
}


// A device whose uevent file the test may poke: a hidraw node when the
// machine has one, else a memory device (with the monitor listening to that
// subsystem instead).
struct UeventTarget {
    std::filesystem::path uevent;
    std::string subsystem;
    std::string node;
};

std::optional<UeventTarget> FindUeventTarget()
{
    for (const char* subsystem : {"hidraw", "mem"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(std::string("/sys/class/") + subsystem, error))
            if (std::filesystem::exists(entry.path() / "uevent"))
                return UeventTarget{entry.path() / "uevent", subsystem, "/dev/" + entry.path().filename().string()};
    }
    return std::nullopt;
}

// A real kernel event through the real monitor: root asks the kernel to
// announce a device again (an action written to its uevent file, which changes
// nothing else), and the monitor's thread turns it into an arrival. A
// "change" is an arrival too: udev sends it after its rules were reloaded,
// which may have just given this user access.
class KernelEvent : public testing::TestWithParam<const char*> {};

TEST_P(KernelEvent, BecomesAnArrival)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "announcing a device needs root";
    const std::optional<UeventTarget> target = FindUeventTarget();
    if (!target)
        GTEST_SKIP() << "no device to announce";

    PresenceMonitor monitor({target->subsystem, "kernel"});
    RecordingListener listener;
    monitor.SetListener(&listener);
    ASSERT_TRUE(monitor.Start());
    EXPECT_EQ(monitor.Source(), "kernel");
    {
        std::ofstream uevent(target->uevent);
        uevent << GetParam();
        uevent.close();
        if (!uevent)
            GTEST_SKIP() << "sysfs refused the announcement";
    }
    // Others may announce devices too; ours is among the arrivals.
    const auto end = Clock::now() + kPatience;
    bool found = false;
    for (size_t count = 1; !found && listener.seen.WaitFor(count, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now())); ++count) {
        const auto [change, path] = listener.seen.Items()[count - 1];
        found = change == DeviceChange::Arrival && TextToUtf8(path).ends_with("#" + target->node);
    }
    EXPECT_TRUE(found) << "no arrival of " << target->node;
    const auto start = Clock::now();
    monitor.Stop();
    EXPECT_LT(Clock::now() - start, 1s);
}

INSTANTIATE_TEST_SUITE_P(PresenceMonitor, KernelEvent, testing::Values("add", "change"),
                         [](const auto& info) { return std::string(info.param); });

TEST(PresenceMonitorTest, StartsAndStopsAgain)
{
    PresenceMonitor monitor({"hidraw", "kernel"});
    RecordingListener listener;
    monitor.SetListener(&listener);
    for (int i = 0; i < 3; ++i) {
        if (!monitor.Start())
            GTEST_SKIP() << "no netlink socket for device events here";
        monitor.Stop();
        EXPECT_EQ(monitor.Source(), "");
    }
    monitor.SetListener(nullptr);
}

} // namespace
