#pragma once

#include "base/Text.h"

#include <cstdint>

// What a device interface name tells of its device: the part
// "hid#vid_xxxx&pid_xxxx[&rev_xxxx][&mi_xx][&colxx]", found anywhere in the
// name, letters in any case.
struct DevicePathIds {
    bool ok = false; // the name has that part
    int32_t vendorId = -1;
    int32_t productId = -1;
    // Read from the last character of the "&mi_" and "&col" parts only (their
    // repeated character group keeps its last match); -1 when a part is
    // missing. Nothing relies on them.
    int32_t interfaceNumber = -1;
    int32_t collection = -1;
};

// Digits are read as hexadecimal with the C runtime's rules, so "12G4" gives
// 0x12.
DevicePathIds ParseDevicePath(TextView path);
