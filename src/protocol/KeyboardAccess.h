#pragma once

#include "protocol/KeyboardCommands.h"

#include <cstdint>
#include <optional>

class HidDeviceManager;

// The pages' one way to a keyboard: the commands and queries for the
// keyboard a page has selected (its device type and its position in the
// device list). The device manager stays with the controller.
class KeyboardAccess {
public:
    explicit KeyboardAccess(HidDeviceManager& devices) : devices_(devices) {}

    KeyboardCommands Commands(int32_t deviceType, int devicePosition) const
    {
        return KeyboardCommands(devices_, deviceType, devicePosition);
    }
    // The firmware version the keyboard reports; none when it gives none.
    std::optional<int32_t> FirmwareVersion(int devicePosition) const;

private:
    HidDeviceManager& devices_;
};
