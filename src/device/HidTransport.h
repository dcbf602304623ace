#pragma once

#include "base/Text.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// One HID top-level collection as the system lists it.
struct HidInterfaceInfo {
    // Interface path of the form \\?\HID#VID_xxxx&PID_xxxx&MI_xx#<native node>
    // (see InterfacePath.h), so that keyboards are matched by the same texts
    // whatever backend found them.
    Text path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    int32_t interfaceNumber = -1; // -1 when the bus has no interface numbers
};

// Read's result once the interface is gone for good (the keyboard was pulled
// out, its node hung up): no later read on that connection can succeed, so the
// reader stops instead of trying again.
inline constexpr int kHidInterfaceGone = -2;

// An open interface; closed when the object is destroyed. Every operation
// returns the number of bytes transferred, or -1 on failure (for example when
// the keyboard was pulled out after it was opened).
class HidConnection {
public:
    virtual ~HidConnection() = default;

    // Output report; data[0] is the report id (0 for unnumbered reports).
    virtual int Write(std::span<const uint8_t> data) = 0;
    // Feature report to the device; data[0] is the report id.
    virtual int SendFeatureReport(std::span<const uint8_t> data) = 0;
    // Feature report from the device; data[0] names the report id on entry and
    // holds it again on return.
    virtual int GetFeatureReport(std::span<uint8_t> data) = 0;
    // One input report, waiting at most timeoutMs; 0 when none arrived in
    // time, kHidInterfaceGone when the interface is gone. Input reports are
    // kept for the connection from the moment it was opened.
    virtual int Read(std::span<uint8_t> data, int timeoutMs) = 0;
    // Ends reading for good: a Read waiting on another thread returns -1 at
    // once, and so does every later Read. Lets the owner of a reading thread
    // end it without waiting out the read time-out. Safe from any thread.
    virtual void CancelReads() = 0;
};

enum class HidOpenStatus {
    Opened,
    NotFound,         // the interface is gone
    PermissionDenied, // present, but this user may not open it
    Failed,           // any other reason
};

struct HidOpenResult {
    HidOpenStatus status = HidOpenStatus::Failed;
    std::unique_ptr<HidConnection> connection; // set only when status is Opened
};

// Access to the HID interfaces of the machine: the real one (hidapi) or the
// emulated keyboards of the simulator and the tests. Implementations are safe to
// call from several threads.
class HidTransport {
public:
    virtual ~HidTransport() = default;

    virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
    // Opens an interface by the path that Enumerate gave it.
    virtual HidOpenResult Open(const Text& path) = 0;
};
