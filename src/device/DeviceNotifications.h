#pragma once

#include "base/Text.h"

enum class DeviceChange { Arrival, Removal };

// Receives the arrival and removal of HID interfaces. The interface path has
// the form of HidInterfaceInfo::path, so the same texts identify a keyboard in
// the device list and in notifications. Calls come on the thread of the source
// (a monitor thread, or whoever plugs an emulated keyboard); a listener that
// touches windows posts the event to its own thread.
class DeviceNotificationListener {
public:
    virtual ~DeviceNotificationListener() = default;
    virtual void OnDeviceNotification(DeviceChange change, const Text& interfacePath) = 0;
};

// Something that raises device notifications: the udev monitor, the emulated
// keyboards. One listener at a time.
class DeviceNotificationSource {
public:
    virtual ~DeviceNotificationSource() = default;

    // Replaces the listener (nullptr for none). When it returns, no call to the
    // previous listener is in progress, so the caller may destroy it. A listener
    // must not call SetListener from inside a notification.
    virtual void SetListener(DeviceNotificationListener* listener) = 0;
};
