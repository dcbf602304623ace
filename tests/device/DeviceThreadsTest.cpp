/*
 * Runs HidDeviceManager from two threads at once over an emulated transport holding one keyboard
 * named "legacy", accepted as vendor 0x1209, product 0x0001 by its path text. The fixture
 * refreshes once, so every test starts with one listed device. A second thread keeps transferring
 * while the main thread rebuilds or closes the list, or unplugs and plugs the keyboard. The checks
 * then compare what the manager reported as sent with what the keyboard's state recorded, and
 * confirm that a blocked read comes back when the keyboard is pulled out.
 */
#include "device/EmulatedHidTransport.h"
#include "device/HidDeviceManager.h"

#include "Reports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const Block kMusicLevel = MakeBlock({0x07, 0x23, 0x45, 0x67, 0x89, 0x01, 0x20});
const Block kLegacyLight = MakeBlock({0x07, 0xFF, 0xFF, 0x00, 0x03, 0x02, 0x00, 0x00});

class ThreadedManager : public testing::Test {
protected:
    ThreadedManager()
    {
        EmulatedKeyboardSetup setup;
        setup.name = "legacy";
        keyboard_ = transport_->AddKeyboard(setup);
        manager_.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
        manager_.Refresh();
    }

    std::shared_ptr<EmulatedHidTransport> transport_ = std::make_shared<EmulatedHidTransport>();
    std::shared_ptr<EmulatedKeyboard> keyboard_;
    HidDeviceManager manager_{transport_};
};

// The audio thread's level reports go on while the worker rebuilds the list and
// sends paced commands; every report the manager calls sent reached the keyboard.
TEST_F(ThreadedManager, LevelReportsDuringRefreshesAndPacedCommands)
{
    std::atomic<bool> done{false};
    int sent = 0;
    // The position is looked up anew on each pass because the main thread may have closed or
    // rebuilt the list in between. A send counts only when the manager returns true, so the check
    // against musicReports fails both on a reported send that never arrived and on a delivered one
    // reported as failed.
    std::thread audio([&] {
        while (!done.load()) {
            if (manager_.SendFeatureReport(kMusicLevel, manager_.FindDevice(0x1209, 0x0001)))
                ++sent;
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 10; ++i) {
        manager_.Refresh();
        manager_.SendFeatureReportPaced(kLegacyLight, 0);
        // Between CloseAll and the next Refresh the list is empty, so audio-thread sends in that
        // window must fail and stay uncounted.
        manager_.CloseAll();
        manager_.Refresh();
    }
    done = true;
    audio.join();

    EXPECT_GT(sent, 0);
    EXPECT_EQ(keyboard_->State().musicReports, sent);
    // The paced light report from the loop must have set the light, even with level reports
    // interleaved.
    EXPECT_TRUE(keyboard_->State().light.set);
}

// Plugging raises notifications on the plugging thread; a listener that
// rebuilds the list there races with transfers from another thread.
class RefreshingListener : public DeviceNotificationListener {
public:
    explicit RefreshingListener(HidDeviceManager& manager) : manager_(manager) {}
    void OnDeviceNotification(DeviceChange, const Text&) override { manager_.Refresh(); }

private:
    HidDeviceManager& manager_;
};

TEST_F(ThreadedManager, PlugAndUnplugWhileTransfersRun)
{
    RefreshingListener listener(manager_);
    transport_->SetListener(&listener);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        // Every 50th pass also asks for the firmware version, which mixes feature gets into the
        // stream of sets; results are ignored because an unplug can fail any of them.
        for (int i = 0; !done.load(); ++i) {
            manager_.SendFeatureReport(kMusicLevel, 0);
            if (i % 50 == 0) {
                int32_t version = 0;
                manager_.QueryFirmwareVersion(version, 0);
            }
        }
    });
    for (int i = 0; i < 50; ++i) {
        transport_->Unplug("legacy");
        // The 1 ms pause leaves a window where the keyboard is absent, so the sender's transfers
        // hit removed handles.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        transport_->Plug("legacy");
    }
    done = true;
    sender.join();
    // The listener is a local object that holds the manager by reference, so it is detached before
    // the test ends.
    transport_->SetListener(nullptr);

    // After the last Plug, the listener's Refresh must have relisted exactly the one command
    // interface.
    EXPECT_EQ(manager_.DeviceCount(), 1);
    EXPECT_TRUE(manager_.SendFeatureReport(kMusicLevel, 0));
}

// A request watcher blocked in a read returns when its keyboard is pulled out.
TEST_F(ThreadedManager, RequestReaderSeesRequestsAndUnplug)
{
    HidOpenResult request;
    // Usage page 0xFFFF is the request interface; if none is listed, request keeps its default and
    // the assert below stops the test.
    for (const HidInterfaceInfo& info : transport_->Enumerate())
        if (info.usagePage == 0xFFFF)
            request = transport_->Open(info.path);
    ASSERT_EQ(request.status, HidOpenStatus::Opened);

    std::atomic<int> lastAction{-1};
    std::atomic<int> lastResult{1};
    std::thread reader([&] {
        std::array<uint8_t, 4> buffer{};
        for (;;) {
            // Read returns a byte count, 0 when the 3000 ms timeout passes without input, and a
            // negative value once the interface is gone, which ends the thread.
            const int result = request.connection->Read(buffer, 3000);
            lastResult = result;
            if (result < 0)
                return;
            // Request reports arrive as 05 00 action 00, so byte 2 carries the action.
            if (result > 0 && buffer[0] == 0x05)
                lastAction = buffer[2];
        }
    });
    keyboard_->SendRequest(0x12);
    // Waiting for the request to be seen puts the unplug after the reader is already looping on
    // Read.
    while (lastAction.load() != 0x12)
        std::this_thread::yield();
    transport_->Unplug("legacy");
    reader.join();
    EXPECT_EQ(lastResult.load(), kHidInterfaceGone);
}

} // namespace
