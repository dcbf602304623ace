#include "device/InterfacePath.h"

#include <gtest/gtest.h>

namespace {

TEST(InterfacePath, CarriesIdsInterfaceAndNode)
{
    EXPECT_EQ(MakeInterfacePath(0x1209, 0x00AB, 1, "/dev/hidraw3"), u"\\\\?\\HID#VID_1209&PID_00AB&MI_01#/dev/hidraw3");
    // Buses without interface numbers (hidapi gives -1) leave the MI_ part out.
    EXPECT_EQ(MakeInterfacePath(0x1209, 0x0002, -1, "/dev/hidraw0"), u"\\\\?\\HID#VID_1209&PID_0002#/dev/hidraw0");
}

TEST(InterfacePath, GivesBackTheNodeOnlyForItsOwnForm)
{
    EXPECT_EQ(NativeNodeOf(MakeInterfacePath(0x1209, 0x0001, 2, "/dev/hidraw12")), "/dev/hidraw12");
    EXPECT_EQ(NativeNodeOf(MakeInterfacePath(0x1209, 0x0001, -1, "/dev/hidraw1")), "/dev/hidraw1");
    EXPECT_EQ(NativeNodeOf(u"/dev/hidraw1"), "");
    EXPECT_EQ(NativeNodeOf(u"\\\\?\\HID#VID_1209&PID_0001"), "");
    EXPECT_EQ(NativeNodeOf(u"\\\\?\\HID#VID_1209&PID_0001#"), "");
}

// Hot-plug events name a node by its sysfs path only, for removals too, when
// the attributes are gone; the ids and the interface number come from it.
TEST(InterfacePath, FromSysfsDevicePaths)
{
    struct Case {
        const char* devicePath;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.2/0003:1209:00AB.0007/hidraw/hidraw5",
         u"\\\\?\\HID#VID_1209&PID_00AB&MI_02#/dev/hidraw5"},
        // Behind a hub: ports joined by dots; lower-case hex as sysfs may write it.
        {"/devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1.4/3-1.4:1.10/0003:1a2c:0b3d.0012/hidraw/hidraw5",
         u"\\\\?\\HID#VID_1A2C&PID_0B3D&MI_0A#/dev/hidraw5"},
        // Bluetooth, I2C and virtual devices have no interface number.
        {"/devices/virtual/misc/uhid/0005:1209:0001.0003/hidraw/hidraw5", u"\\\\?\\HID#VID_1209&PID_0001#/dev/hidraw5"},
        {"/devices/platform/i2c-1/i2c-ELAN0001:00/0018:04F3:3147.0001/hidraw/hidraw5",
         u"\\\\?\\HID#VID_04F3&PID_3147#/dev/hidraw5"},
        // No HID device part at all: nothing to match a keyboard with.
        {"/devices/virtual/mem/full", u"\\\\?\\HID##/dev/hidraw5"},
        {"", u"\\\\?\\HID##/dev/hidraw5"},
        // Almost HID device parts.
        {"/devices/x/0003:1209:0001:0003/hidraw/hidraw5", u"\\\\?\\HID##/dev/hidraw5"},
        {"/devices/x/0003:12G9:0001.0003/hidraw/hidraw5", u"\\\\?\\HID##/dev/hidraw5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InterfacePathFromSysfs(c.devicePath, "/dev/hidraw5"), c.expected) << c.devicePath;
}

} // namespace
