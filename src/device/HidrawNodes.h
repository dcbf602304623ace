#pragma once

#include "device/HidTransport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the hidapi transport asks the system about a hidraw node beyond what
// hidapi tells: whether the node is one, why an open failed, whether udev has
// finished preparing it, its report descriptor, and a descriptor of its own
// for reading input. Tests put nodes of their own in its place.
class HidrawNodes {
public:
    virtual ~HidrawNodes() = default;

    // Opened when node is a hidraw character device; NotFound when there is
    // no such node, Failed for anything else (hidapi must not see it).
    virtual HidOpenStatus Check(const std::string& node) const = 0;
    // After a failed open: PermissionDenied, NotFound or Failed.
    virtual HidOpenStatus WhyNotOpened(const std::string& node) const = 0;
    // False while udev is still handling the node's arrival (its permissions
    // and access list may not be set yet); true once it is done, and always
    // where no udev daemon runs.
    virtual bool Settled(const std::string& node) const = 0;
    // The node's report descriptor from sysfs; empty when it cannot be read.
    virtual std::vector<uint8_t> ReportDescriptor(const std::string& node) const = 0;
    // A non-blocking descriptor for reading the node's input reports, or -1
    // with errno set.
    virtual int OpenInput(const std::string& node) const = 0;
};

// The machine's own nodes (/dev, /sys, the udev database).
std::shared_ptr<HidrawNodes> SystemHidrawNodes();
