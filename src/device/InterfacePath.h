#pragma once

#include "base/Text.h"

#include <cstdint>
#include <string>

// Interface paths name a HID interface the way the keyboard matching rules
// expect: \\?\HID#VID_1209&PID_0001&MI_01#/dev/hidraw3 — ids in upper-case
// hexadecimal, then the interface number (left out when the bus has none),
// then the node that the backend opens. Linux device nodes carry no ids, so
// the ids come from the device's attributes.
Text MakeInterfacePath(uint16_t vendorId, uint16_t productId, int32_t interfaceNumber,
                       std::string_view nativeNode);

// The native node of an interface path; empty when the path is not of that
// form (the backend then refuses to open it rather than guess).
std::string NativeNodeOf(TextView interfacePath);

// The interface path of a hidraw node from its sysfs device path, which names
// the ids in its HID device part ("<bus>:<vendor>:<product>.<instance>") and,
// on USB, the interface number in the part before it ("1-2:1.<number>"). A
// device path without that part gives the path with an empty id part
// (\\?\HID##<node>), which matches no keyboard. Works for removed devices too,
// whose attributes can no longer be read.
Text InterfacePathFromSysfs(std::string_view devicePath, std::string_view nativeNode);
