#include "base/Format.h"
#include "device/DevicePresence.h"
#include "device/EmulatedHidTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A window's message queue: the presence posts from any thread, the test
// takes the messages on its own thread as the window would.
struct Message {
    bool deviceChange;
    uint32_t event;
    int64_t notice;
    int32_t deviceType;
    uint8_t actionId;
};

class MessageQueue {
public:
    void Post(Message message)
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
        posted_.notify_all();
    }
    std::optional<Message> Take(std::chrono::milliseconds timeout = 2s)
    {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, timeout, [&] { return !messages_.empty(); }))
            return std::nullopt;
        const Message message = messages_.front();
        messages_.pop_front();
        return message;
    }
    size_t Size()
    {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Message> messages_;
};

KeyboardEntry Entry(int32_t deviceType, int32_t productId)
{
    KeyboardEntry entry;
    entry.deviceType = deviceType;
    entry.vendorId = 0x1209;
    entry.productId = productId;
    entry.pathPattern = FormatText(u"VID_%04X&PID_%04X", 0x1209, productId);
    entry.connected = 1;
    return entry;
}

class DevicePresenceTest : public testing::Test {
protected:
    DevicePresenceTest()
    {
        EmulatedKeyboardSetup legacy;
        legacy.name = "legacy";
        legacy_ = transport_->AddKeyboard(legacy);
        presence_ = std::make_unique<DevicePresence>(
            transport_,
            DevicePresence::Posting{
                [this](uint32_t event, int64_t notice) { queue_.Post({true, event, notice, 0, 0}); },
                [this](int32_t type, uint8_t action) { queue_.Post({false, 0, 0, type, action}); }});
        for (const KeyboardEntry& entry : keyboards_)
            presence_->StartWatcher(entry);
        presence_->RegisterForDeviceNotifications();
    }

    bool LegacyWatcherReading()
    {
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (!presence_->Watcher(0).IsReading()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::shared_ptr<EmulatedHidTransport> transport_ = std::make_shared<EmulatedHidTransport>();
    std::shared_ptr<EmulatedKeyboard> legacy_;
    std::vector<KeyboardEntry> keyboards_{Entry(101, 0x0001), Entry(201, 0x0002)};
    MessageQueue queue_;
    std::unique_ptr<DevicePresence> presence_;
};

TEST_F(DevicePresenceTest, RequestsArePostedWithTheDeviceType)
{
    ASSERT_EQ(presence_->WatcherCount(), 2u);
    ASSERT_TRUE(LegacyWatcherReading());
    ASSERT_TRUE(legacy_->SendRequest(0x12));
    const std::optional<Message> message = queue_.Take();
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->deviceChange);
    EXPECT_EQ(message->deviceType, 101);
    EXPECT_EQ(message->actionId, 18);
}

// Unplugging and plugging the keyboard posts one notification per interface;
// each, handled on the window's thread, gives its task and reopens the
// watchers, which then read the keyboard again.
TEST_F(DevicePresenceTest, PlugNotificationsReachTheWindowAndReopenTheWatchers)
{
    ASSERT_TRUE(LegacyWatcherReading());
    ASSERT_TRUE(transport_->Unplug("legacy"));
    ASSERT_TRUE(transport_->Plug("legacy"));
    std::vector<int32_t> tasks;
    for (int i = 0; i < 6; ++i) {
        const std::optional<Message> message = queue_.Take();
        ASSERT_TRUE(message && message->deviceChange);
        const DeviceChangeOutcome outcome = presence_->OnDeviceChange(message->event, message->notice, keyboards_);
        EXPECT_EQ(outcome.changedDeviceType, outcome.matched ? 101 : 0);
        tasks.push_back(outcome.task);
        // A notice is taken once.
        EXPECT_FALSE(presence_->OnDeviceChange(message->event, message->notice, keyboards_).matched);
    }
    // The first removal clears the connected flag; the other two are ignored.
    EXPECT_EQ(tasks, (std::vector<int32_t>{kRemovalTask, 0, 0, kArrivalTask, kArrivalTask, kArrivalTask}));
    ASSERT_TRUE(LegacyWatcherReading());
    EXPECT_GE(presence_->Watcher(0).OpenCount(), 2);
    ASSERT_TRUE(legacy_->SendRequest(5));
    const std::optional<Message> request = queue_.Take();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->actionId, 5);
}

// After the close nothing is posted any more, and messages still in the
// queue find their notices gone.
TEST_F(DevicePresenceTest, NothingAfterStop)
{
    ASSERT_TRUE(LegacyWatcherReading());
    ASSERT_TRUE(transport_->Unplug("legacy"));
    const std::optional<Message> pending = queue_.Take();
    ASSERT_TRUE(pending);
    const auto start = std::chrono::steady_clock::now();
    presence_->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(presence_->OnDeviceChange(pending->event, pending->notice, keyboards_).matched);
    EXPECT_EQ(keyboards_[0].connected, 1);

    while (queue_.Size() > 0)
        queue_.Take();
    ASSERT_TRUE(transport_->Plug("legacy"));
    EXPECT_FALSE(legacy_->SendRequest(1) && queue_.Take(50ms));
    EXPECT_EQ(queue_.Size(), 0u);
}

// A transport that raises no notifications of its own: the presence listens
// to the udev monitor instead, and stops it at the close.
class QuietTransport : public HidTransport {
public:
    std::vector<HidInterfaceInfo> Enumerate() override { return {}; }
    HidOpenResult Open(const Text&) override { return {HidOpenStatus::NotFound, nullptr}; }
};

// A real kernel event, through the real monitor, reaches the window as a
// posted notification whose notice the window takes back; a memory device
// stands in where the machine has no hidraw device, so it names no keyboard.
TEST(DevicePresenceMonitor, KernelEventIsPostedToTheWindow)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "announcing a device needs root";
    std::string subsystem = "hidraw";
    std::filesystem::path device;
    for (const char* candidate : {"hidraw", "mem"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(std::string("/sys/class/") + candidate, error))
            if (device.empty() && std::filesystem::exists(entry.path() / "uevent")) {
                device = entry.path();
                subsystem = candidate;
            }
    }
    if (device.empty())
        GTEST_SKIP() << "no device to announce";

    MessageQueue queue;
    DevicePresence presence(
        std::make_shared<QuietTransport>(),
        {[&](uint32_t event, int64_t notice) { queue.Post({true, event, notice, 0, 0}); }, {}},
        {subsystem, "kernel"});
    std::vector<KeyboardEntry> keyboards{Entry(101, 0x0001)};
    presence.StartWatcher(keyboards[0]);
    presence.RegisterForDeviceNotifications();
    {
        std::ofstream uevent(device / "uevent");
        uevent << "add";
        uevent.close();
        if (!uevent)
            GTEST_SKIP() << "sysfs refused the announcement";
    }
    const std::optional<Message> message = queue.Take();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->deviceChange);
    EXPECT_EQ(message->event, kDeviceArrivalEvent);
    // The device announced is not the configured keyboard.
    EXPECT_FALSE(presence.OnDeviceChange(message->event, message->notice, keyboards).matched);
    presence.Stop();
    EXPECT_EQ(presence.WatcherCount(), 0u);
}

} // namespace
