#include "app/PresenceModule.h"
#include "device/DevicePresence.h"
#include "pagekit/RouteTable.h"
#include "pagekit/TaskIds.h"
#include "pagekit/WindowMessages.h"

#include "ControllerFixture.h"
#include "support/PageHarness.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Stands in for the owner of the key function message, which runs the action.
class RequestRecorder : public PageModule {
public:
    using PageModule::PageModule;
    std::string Name() const override { return "requests"; }
    void DeclareRoutes(RouteTable& routes) override
    {
        routes.AddMessage(messages::kKeyFunctionRequest, Name(), [this](WParam deviceType, LParam actionId) {
            requests.emplace_back(static_cast<int32_t>(deviceType), actionId);
            return LResult{1};
        });
    }
    std::vector<std::pair<int32_t, LParam>> requests;
};

template <typename Predicate>
bool PumpUntil(Predicate predicate)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
}

class PresenceModuleTest : public testing::Test {
protected:
    PresenceModuleTest()
    {
        recorder_ = &harness_.Load<RequestRecorder>();
        presence_ = &harness_.Load<PresenceModule>(harness_.Devices());
        transport_ = std::dynamic_pointer_cast<EmulatedHidTransport>(harness_.Devices().Transport());
        for (const KeyboardEntry& entry : harness_.Context().keyboards.Keyboards())
            if (entry.productId == 0x0001)
                legacyType_ = entry.deviceType;
    }

    bool AllWatchersReading()
    {
        const DevicePresence* presence = presence_->Presence();
        return PumpUntil([&] {
            for (size_t i = 0; i < presence->WatcherCount(); ++i)
                if (!presence->Watcher(i).IsReading())
                    return false;
            return true;
        });
    }

    PageHarness harness_;
    RequestRecorder* recorder_ = nullptr;
    PresenceModule* presence_ = nullptr;
    std::shared_ptr<EmulatedHidTransport> transport_;
    int32_t legacyType_ = -1;
};

// The keyboard's request reaches the window as message 0x0444 with the
// device type and the action id, through the watcher the module started.
TEST_F(PresenceModuleTest, RequestsArriveAsKeyFunctionMessages)
{
    ASSERT_TRUE(transport_);
    ASSERT_EQ(presence_->Presence()->WatcherCount(), harness_.Context().keyboards.Keyboards().size());
    ASSERT_TRUE(AllWatchersReading());
    ASSERT_TRUE(transport_->Keyboard("legacy")->SendRequest(0x12));
    ASSERT_TRUE(PumpUntil([&] { return !recorder_->requests.empty(); }));
    EXPECT_EQ(recorder_->requests[0].first, legacyType_);
    EXPECT_EQ(recorder_->requests[0].second, 18);
}

// A replug raises a notification per interface; the window queues one
// removal refresh (the keyboard counts as gone until the refresh) and one
// arrival refresh per interface, and the watchers read the keyboard again.
TEST_F(PresenceModuleTest, ReplugQueuesTheRefreshesAndWatchersFollow)
{
    ASSERT_TRUE(AllWatchersReading());
    ASSERT_TRUE(transport_->Unplug("legacy"));
    ASSERT_TRUE(transport_->Plug("legacy"));
    const std::vector<int32_t> expected{tasks::kRemovalRefresh, tasks::kArrivalRefresh, tasks::kArrivalRefresh,
                                        tasks::kArrivalRefresh};
    ASSERT_TRUE(PumpUntil([&] { return harness_.Tasks().Queued().size() >= expected.size(); }));
    PumpFor(20ms);
    EXPECT_EQ(harness_.Tasks().Queued(), expected);

    // Until the device list is refreshed, another removal is no news.
    ASSERT_TRUE(transport_->Unplug("legacy"));
    PumpFor(20ms);
    EXPECT_EQ(harness_.Tasks().Queued(), expected);
    // Its arrivals are news again, and reopen the watchers.
    ASSERT_TRUE(transport_->Plug("legacy"));
    ASSERT_TRUE(PumpUntil([&] { return harness_.Tasks().Queued().size() == expected.size() + 3; }));

    ASSERT_TRUE(AllWatchersReading());
    ASSERT_TRUE(transport_->Keyboard("legacy")->SendRequest(3));
    ASSERT_TRUE(PumpUntil([&] { return !recorder_->requests.empty(); }));
    EXPECT_EQ(recorder_->requests[0].second, 3);
}

// After the orderly close nothing is posted and no thread reads.
TEST_F(PresenceModuleTest, NothingArrivesAfterStop)
{
    ASSERT_TRUE(AllWatchersReading());
    presence_->Stop();
    EXPECT_EQ(presence_->Presence(), nullptr);
    ASSERT_TRUE(transport_->Unplug("framed"));
    ASSERT_TRUE(transport_->Plug("framed"));
    transport_->Keyboard("framed")->SendRequest(1);
    PumpFor(30ms);
    EXPECT_TRUE(harness_.Tasks().Queued().empty());
    EXPECT_TRUE(recorder_->requests.empty());
}

// The whole window: plugging a keyboard in and pulling it out reach the
// controller as device notifications, whose refreshes select the keyboard and
// then leave none.
class PresenceInTheWindow : public ControllerFixture<KeyboardDlg> {};

TEST_F(PresenceInTheWindow, PlugAndUnplugReachTheController)
{
    Start({});
    ASSERT_FALSE(window_->KeyboardPresent());
    ASSERT_TRUE(keyboards_->Plug("framed"));
    ASSERT_TRUE(PumpUntil([&] { return window_->KeyboardPresent(); }));
    WaitIdle();
    EXPECT_EQ(window_->CurrentDeviceType(), 200);

    ASSERT_TRUE(keyboards_->Unplug("framed"));
    ASSERT_TRUE(PumpUntil([&] { return !window_->KeyboardPresent(); }));
    WaitIdle();
}

} // namespace
