#pragma once

#include "device/HidTransport.h"

#include <memory>

class HidrawNodes;

// The real transport: hidapi on the hidraw backend. Interfaces are listed with
// Windows-form paths built from the device's ids and interface number (see
// InterfacePath.h); Open takes such a path and opens its hidraw node.
//
// hidapi's library-wide calls (hid_init, hid_enumerate with
// hid_free_enumeration, hid_open_path with the error text it leaves, hid_exit)
// share one unlocked error text in the version this program runs on, so every
// transport makes them under one process-wide lock; transfers on an open
// device need none. hidapi is initialised while at least one transport exists.
class HidapiTransport : public HidTransport {
public:
    HidapiTransport();
    // nodes answers what hidapi does not (tests give nodes of their own).
    explicit HidapiTransport(std::shared_ptr<HidrawNodes> nodes);
    ~HidapiTransport() override;
    HidapiTransport(const HidapiTransport&) = delete;
    HidapiTransport& operator=(const HidapiTransport&) = delete;

    // One entry per top-level collection of each node, read from the node's
    // report descriptor: hidapi 0.13 lists nested collections too, and may
    // list one twice.
    std::vector<HidInterfaceInfo> Enumerate() override;
    // A node that exists but refuses this user reports PermissionDenied: the
    // udev rule is missing or the user is not at the seat. A node that udev
    // is still preparing is waited for briefly and reported NotFound if it
    // stays closed, since udev announces it once it is ready. The connection
    // keeps input reports from the moment Open returns.
    HidOpenResult Open(const Text& path) override;

private:
    const std::shared_ptr<HidrawNodes> nodes_;
};
