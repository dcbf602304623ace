// Feeds arbitrary bytes to the readers of device names: as an interface name
// (UTF-8) to ParseDevicePath and as a sysfs device path to
// InterfacePathFromSysfs, whose result must parse back to its own ids.

#include "device/DevicePath.h"
#include "device/InterfacePath.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DevicePathIds ids = ParseDevicePath(Utf8ToText(bytes));
    if (!ids.ok && (ids.vendorId != -1 || ids.productId != -1))
        std::abort();
    if (ids.ok && (ids.vendorId < 0 || ids.vendorId > 0xFFFF || ids.productId < 0 || ids.productId > 0xFFFF))
        std::abort();

    const Text path = InterfacePathFromSysfs(bytes, "/dev/hidraw0");
    const DevicePathIds back = ParseDevicePath(path);
    if (back.ok && NativeNodeOf(path) != "/dev/hidraw0")
        std::abort();
    return 0;
}
