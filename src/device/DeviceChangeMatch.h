#pragma once

#include "base/Text.h"
#include "definitions/KeyboardEntry.h"
#include "device/DeviceNotifications.h"

#include <cstdint>
#include <span>

// The window message of device interface notifications and the parts of it
// that matter here.
inline constexpr uint32_t kDeviceArrivalEvent = 0x8000;        // DBT_DEVICEARRIVAL
inline constexpr uint32_t kDeviceRemoveCompleteEvent = 0x8004; // DBT_DEVICEREMOVECOMPLETE
inline constexpr int32_t kDeviceInterfaceHeader = 5;           // DBT_DEVTYP_DEVICEINTERFACE

inline constexpr int32_t kLastChangeArrival = 1;
inline constexpr int32_t kLastChangeRemoval = 2;
inline constexpr int32_t kArrivalTask = 2;
inline constexpr int32_t kRemovalTask = 3;

// The data of one notification: the header's device type and the interface
// name.
struct DeviceInterfaceNotice {
    int32_t headerType = kDeviceInterfaceHeader;
    Text name;
};

uint32_t DeviceEventOf(DeviceChange change);

// What a notification changes in the controller; matched is false when it
// concerns no configured keyboard (or is no interface arrival or removal), and
// then nothing is to be done.
struct DeviceChangeOutcome {
    bool matched = false;
    int32_t lastChange = 0;      // kLastChangeArrival or kLastChangeRemoval
    int32_t changedDeviceType = 0;
    int32_t task = 0;            // kArrivalTask or kRemovalTask, to queue
};

// Matches a notification against the keyboard entries, first match wins:
// - arrival: an entry whose path pattern ("VID_%04X&PID_%04X") occurs in the
//   upper-cased name;
// - removal: a connected entry whose vendor id and product id ("%04X" each)
//   both occur in the upper-cased name, each anywhere; that entry's connected
//   flag is cleared, so a second removal of the same keyboard matches nothing.
// After a match the caller sets the last change, queues the task and reopens
// every presence watcher.
DeviceChangeOutcome MatchDeviceChange(uint32_t event, const DeviceInterfaceNotice& notice,
                                      std::span<KeyboardEntry> keyboards);
