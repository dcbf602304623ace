#pragma once

#include "protocol/KeyboardCommands.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <utility>

class HidDeviceManager;

// The pages' one way to a keyboard: the commands and queries for the
// keyboard a page has selected (its device type and its position in the
// device list). The device manager stays with the controller.
class KeyboardAccess {
public:
    explicit KeyboardAccess(HidDeviceManager& devices) : devices_(devices) {}

    // A worker task passes its stop token, so that its waits end at once
    // when the program closes.
    KeyboardCommands Commands(int32_t deviceType, int devicePosition, std::stop_token stop = {}) const
    {
        return KeyboardCommands(devices_, deviceType, devicePosition, std::move(stop));
    }
    // The firmware version the keyboard reports; none when it gives none.
    std::optional<int32_t> FirmwareVersion(int devicePosition) const;

private:
    HidDeviceManager& devices_;
};
