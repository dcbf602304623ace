/*
 * Connects the keyboard watchers and the device notifications to the owner's posting functions. A
 * notification arrives on another thread. Its interface name is stored in notices_ under a fresh
 * id, and only that id is posted. OnDeviceChange later takes the name back out on the window's
 * thread, matches it and reopens every watcher on a match. RegisterForDeviceNotifications chooses
 * the notification source and sets this object as its listener. Stop clears that listener, stops
 * the watchers and drops any notices not yet handled.
 */
#include "device/DevicePresence.h"

#include "base/Trace.h"

DevicePresence::DevicePresence(std::shared_ptr<HidTransport> transport, Posting posting,
                               PresenceMonitor::Options monitorOptions)
    : transport_(std::move(transport)), posting_(std::move(posting)), monitorOptions_(std::move(monitorOptions))
{
}

DevicePresence::~DevicePresence()
{
    // Stop clears the listener pointer held by the source before the members it would call into
    // are destroyed.
    Stop();
}

void DevicePresence::StartWatcher(const KeyboardEntry& entry)
{
    // The callback runs on the watcher's thread, so it touches only the const posting_ and no
    // other state.
    auto watcher = std::make_unique<PresenceWatcher>(transport_, [this](int32_t deviceType, uint8_t actionId) {
        if (posting_.request)
            posting_.request(deviceType, actionId);
    });
    watcher->Start(entry.vendorId, entry.productId, entry.deviceType);
    watchers_.push_back(std::move(watcher));
}

void DevicePresence::RegisterForDeviceNotifications()
{
    // A second call returns here, so the listener is set only once and at most one monitor is
    // created.
    if (source_ != nullptr)
        return;
    // A transport that is itself a notification source, as EmulatedHidTransport is, replaces the
    // udev monitor entirely; otherwise a monitor is made and owned through monitor_.
    if (auto* own = dynamic_cast<DeviceNotificationSource*>(transport_.get())) {
        source_ = own;
    } else {
        monitor_ = std::make_unique<PresenceMonitor>(monitorOptions_);
        source_ = monitor_.get();
    }
    source_->SetListener(this);
    if (monitor_ && !monitor_->Start())
        Trace("presence", "keyboards plugged in or out from now on are noticed only at the next start");
}

void DevicePresence::OnDeviceNotification(DeviceChange change, const Text& interfacePath)
{
    int64_t id = 0;
    {
        std::lock_guard lock(noticesMutex_);
        // Ids start at 1 and only rise, so an id that was consumed or dropped is never reused by a
        // later notice.
        id = nextNotice_++;
        notices_.emplace(id, interfacePath);
    }
    if (posting_.deviceChange)
        posting_.deviceChange(DeviceEventOf(change), id);
}

DeviceChangeOutcome DevicePresence::OnDeviceChange(uint32_t event, int64_t noticeId,
                                                   std::span<KeyboardEntry> keyboards)
{
    DeviceInterfaceNotice notice;
    {
        std::lock_guard lock(noticesMutex_);
        const auto found = notices_.find(noticeId);
        if (found == notices_.end())
            return {};
        // The name is moved out and the entry erased under the lock, so each notice is handled at
        // most once even if its id is posted twice.
        notice.name = std::move(found->second);
        notices_.erase(found);
    }
    const DeviceChangeOutcome outcome = MatchDeviceChange(event, notice, keyboards);
    if (outcome.matched)
        for (const auto& watcher : watchers_)
            watcher->Open();
    return outcome;
}

void DevicePresence::Stop()
{
    if (source_ != nullptr)
        source_->SetListener(nullptr);
    if (monitor_)
        monitor_->Stop();
    source_ = nullptr;
    monitor_.reset();
    for (const auto& watcher : watchers_)
        watcher->Stop();
    watchers_.clear();
    std::lock_guard lock(noticesMutex_);
    notices_.clear();
}
