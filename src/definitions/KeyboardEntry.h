#pragma once

#include "base/Text.h"

#include <cstdint>

// One keyboard of the product configuration.
struct KeyboardEntry {
    Text name;              // shown in the keyboard selector
    int32_t deviceType = 0; // 200 or more: framed command generation
    int32_t vendorId = 0;
    int32_t productId = 0;
    Text layoutFile;        // base name of layouts/<layout file>.xml
    Text pathPattern;       // "VID_%04X&PID_%04X" of the ids
    int32_t connected = 0;  // set by the device list refresh
    int32_t devicePosition = -1;
};

// Device types from 200 on speak the framed command generation.
inline constexpr int32_t kFirstFramedDeviceType = 200;

inline bool IsFramedDeviceType(int32_t deviceType)
{
    return deviceType >= kFirstFramedDeviceType;
}

// The caption, version and addresses of the software.
struct SoftwareInfo {
    Text caption;
    Text version;
    Text websiteAddress;
    Text storeAddress;
    Text updateAddress;
    Text copyright;
};
