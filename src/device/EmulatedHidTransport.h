#pragma once

#include "device/DeviceNotifications.h"
#include "device/EmulatedKeyboard.h"
#include "device/EmulatorReportLog.h"
#include "device/HidTransport.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

// A transport whose devices are emulated keyboards. It lists the interfaces of
// the plugged keyboards and raises an arrival or removal notification per
// native node when one is plugged or unplugged, as the system does for a real
// keyboard. All keyboards write to one report log. Thread-safe.
class EmulatedHidTransport : public HidTransport, public DeviceNotificationSource {
public:
    EmulatedHidTransport();

    // nullptr when a keyboard of that name exists already.
    std::shared_ptr<EmulatedKeyboard> AddKeyboard(const EmulatedKeyboardSetup& setup);
    std::shared_ptr<EmulatedKeyboard> Keyboard(std::string_view name) const;
    std::vector<std::shared_ptr<EmulatedKeyboard>> Keyboards() const;

    // False when there is no such keyboard or it is already in that state.
    bool Plug(std::string_view name);
    bool Unplug(std::string_view name);

    EmulatorReportLog& Log() { return *log_; }

    std::vector<HidInterfaceInfo> Enumerate() override;
    HidOpenResult Open(const Text& path) override;
    void SetListener(DeviceNotificationListener* listener) override;

private:
    bool SetPlugged(std::string_view name, bool plugged);

    const std::shared_ptr<EmulatorReportLog> log_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<EmulatedKeyboard>> keyboards_;
    int nextSerial_ = 1;
    // Held while a notification is delivered, so SetListener waits for it.
    std::mutex listenerMutex_;
    DeviceNotificationListener* listener_ = nullptr;
};
