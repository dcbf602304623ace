/*
 * Matches device interface arrival and removal notifications against the configured keyboards. The
 * interface name is upper-cased so it compares with the upper-case hex in the patterns. Arrival
 * only looks for the path pattern. Removal also needs the connected flag and clears it on a match,
 * so the caller learns which device type changed and which task to queue.
 */
#include "device/DeviceChangeMatch.h"

#include "base/AsciiCase.h"
#include "base/Format.h"

namespace {

bool Contains(const Text& text, TextView part)
{
    return text.find(part) != Text::npos;
}

} // namespace

uint32_t DeviceEventOf(DeviceChange change)
{
    // Any change other than Arrival maps to the remove-complete event.
    return change == DeviceChange::Arrival ? kDeviceArrivalEvent : kDeviceRemoveCompleteEvent;
}

DeviceChangeOutcome MatchDeviceChange(uint32_t event, const DeviceInterfaceNotice& notice,
                                      std::span<KeyboardEntry> keyboards)
{
    if (notice.headerType != kDeviceInterfaceHeader)
        return {};
    const Text name = AsciiUpper(notice.name);
    if (event == kDeviceArrivalEvent) {
        // Arrival neither checks nor sets connected; that flag is left to the device list refresh.
        for (const KeyboardEntry& entry : keyboards)
            if (!entry.pathPattern.empty() && Contains(name, entry.pathPattern))
                return {true, kLastChangeArrival, entry.deviceType, kArrivalTask};
        return {};
    }
    if (event == kDeviceRemoveCompleteEvent) {
        for (KeyboardEntry& entry : keyboards) {
            if (entry.connected != 1)
                continue;
            // The two ids are searched separately, anywhere in the name. For vendor 0x1A2C and
            // product 0x000B, the name must contain both "1A2C" and "000B".
            if (Contains(name, FormatText(u"%04X", entry.vendorId)) &&
                Contains(name, FormatText(u"%04X", entry.productId))) {
                entry.connected = 0;
                return {true, kLastChangeRemoval, entry.deviceType, kRemovalTask};
            }
        }
    }
    return {};
}
