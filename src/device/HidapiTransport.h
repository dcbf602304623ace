#pragma once

#include "device/HidTransport.h"

// The real transport: hidapi on the hidraw backend. Interfaces are listed with
// Windows-form paths built from the device's ids and interface number (see
// InterfacePath.h); Open takes such a path and opens its hidraw node.
// Construction initialises hidapi and destruction shuts it down, so one
// transport is meant to exist per process (the device manager's).
class HidapiTransport : public HidTransport {
public:
    HidapiTransport();
    ~HidapiTransport() override;
    HidapiTransport(const HidapiTransport&) = delete;
    HidapiTransport& operator=(const HidapiTransport&) = delete;

    std::vector<HidInterfaceInfo> Enumerate() override;
    // A node that exists but refuses this user reports PermissionDenied: the
    // udev rule is missing or the user is not at the seat.
    HidOpenResult Open(const Text& path) override;
};
