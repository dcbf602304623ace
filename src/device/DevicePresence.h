#pragma once

#include "definitions/KeyboardEntry.h"
#include "device/DeviceChangeMatch.h"
#include "device/DeviceNotifications.h"
#include "device/HidTransport.h"
#include "device/PresenceMonitor.h"
#include "device/PresenceWatcher.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

// The main window's side of device presence, without the window: one
// presence watcher per keyboard entry and the device notifications, which come
// from the transport itself when it raises them (the emulated keyboards) and
// from the udev monitor otherwise.
//
// Both arrive on other threads and leave through the posting functions, which
// the owner turns into window messages: a notification as (event, notice id),
// taken back on the window's thread by OnDeviceChange; a keyboard request as
// (device type, action id). Everything but the posting runs on the window's
// thread.
class DevicePresence : private DeviceNotificationListener {
public:
    struct Posting {
        std::function<void(uint32_t event, int64_t noticeId)> deviceChange;
        std::function<void(int32_t deviceType, uint8_t actionId)> request;
    };

    // monitorOptions choose what the udev monitor listens to (tests listen to
    // other subsystems where the machine has no hidraw device).
    DevicePresence(std::shared_ptr<HidTransport> transport, Posting posting,
                   PresenceMonitor::Options monitorOptions = {});
    ~DevicePresence() override;
    DevicePresence(const DevicePresence&) = delete;
    DevicePresence& operator=(const DevicePresence&) = delete;

    // Adds and starts the watcher of one keyboard entry (in keyboard-list order).
    void StartWatcher(const KeyboardEntry& entry);
    // Starts delivering device notifications.
    void RegisterForDeviceNotifications();
    // Matches the posted notification against the keyboard entries (see
    // MatchDeviceChange) and, when it matches, reopens every watcher. The
    // caller sets the last change and queues the task of the outcome. A notice
    // id that was already taken, or dropped by Stop, matches nothing.
    DeviceChangeOutcome OnDeviceChange(uint32_t event, int64_t noticeId, std::span<KeyboardEntry> keyboards);
    // The orderly close: no notification or request is posted once it returns,
    // every reading thread has ended, and notifications not yet handled are
    // dropped.
    void Stop();

    size_t WatcherCount() const { return watchers_.size(); }
    const PresenceWatcher& Watcher(size_t index) const { return *watchers_[index]; }

private:
    void OnDeviceNotification(DeviceChange change, const Text& interfacePath) override;

    const std::shared_ptr<HidTransport> transport_;
    const Posting posting_;
    const PresenceMonitor::Options monitorOptions_;
    std::vector<std::unique_ptr<PresenceWatcher>> watchers_;
    DeviceNotificationSource* source_ = nullptr; // the transport or monitor_
    std::unique_ptr<PresenceMonitor> monitor_;

    std::mutex noticesMutex_;
    int64_t nextNotice_ = 1;
    std::map<int64_t, Text> notices_; // interface names posted, not yet handled
};
