/*
 * Asks the device manager for the version; an empty result means the query failed.
 */
#include "protocol/KeyboardAccess.h"

#include "device/HidDeviceManager.h"

std::optional<int32_t> KeyboardAccess::FirmwareVersion(int devicePosition) const
{
    int32_t version = 0;
    if (!devices_.QueryFirmwareVersion(version, devicePosition))
        return std::nullopt;
    return version;
}
