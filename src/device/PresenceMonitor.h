#pragma once

#include "device/DeviceNotifications.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Raises a device notification for every HID interface that appears, is
// announced again ("change", as after a rule reload) or goes away, from a
// libudev monitor on the hidraw subsystem running on its own
// thread. Interface names have the form of InterfacePath.h, built from the
// sysfs device path, so removals carry the ids as arrivals do.
//
// The monitor listens to udevd's events (source "udev") when udevd runs,
// because the device node is ready and its permissions set only after udevd
// has handled it; where no udevd runs (containers, minimal systems) it listens
// to the kernel's events directly (source "kernel").
class PresenceMonitor : public DeviceNotificationSource {
public:
    struct Options {
        std::string subsystem = "hidraw";
        std::string source; // "udev", "kernel", or empty to choose as above
    };

    PresenceMonitor();
    explicit PresenceMonitor(Options options);
    ~PresenceMonitor() override;
    PresenceMonitor(const PresenceMonitor&) = delete;
    PresenceMonitor& operator=(const PresenceMonitor&) = delete;

    // Starts listening; false (with a trace line) when no monitor could be
    // made, and then no notification ever comes. Events before Start are not
    // seen. Start and Stop belong to one thread.
    bool Start();
    // Ends the monitor thread at once; no notification is delivered after it
    // returns.
    void Stop();
    // "udev" or "kernel" once started, else empty.
    std::string Source() const;

    void SetListener(DeviceNotificationListener* listener) override;

private:
    // The libudev context, the monitor and the wake-up descriptor; lives from
    // Start to Stop.
    struct Connection;
    void Run(Connection& connection);
    void Deliver(DeviceChange change, const Text& interfacePath);

    const Options options_;
    std::unique_ptr<Connection> connection_;
    std::string source_;
    std::thread thread_;

    std::mutex listenerMutex_; // held while a notification is delivered
    DeviceNotificationListener* listener_ = nullptr;
};
