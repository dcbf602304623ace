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

} // namespace
