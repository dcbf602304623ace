#include "device/DevicePath.h"
#include "device/InterfacePath.h"

#include <gtest/gtest.h>

namespace {

TEST(DevicePath, ReadsIdsAndTheLastDigitOfInterfaceAndCollection)
{
    struct Case {
        const char16_t* path;
        DevicePathIds expected;
    };
    const Case cases[] = {
        {u"\\\\?\\HID#VID_1209&PID_0001&MI_02#/dev/hidraw3", {true, 0x1209, 0x0001, 2, -1}},
        {u"\\\\?\\hid#vid_1a2b&pid_00ff&rev_0100&mi_01&col02#7&abc&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}",
         {true, 0x1A2B, 0x00FF, 1, 2}},
        // The repeated group keeps its last character only: MI_12 reads as 2.
        {u"\\\\?\\HID#VID_1209&PID_0001&MI_12&Col1F#x", {true, 0x1209, 0x0001, 2, 0xF}},
        // Anywhere in the name.
        {u"prefix HID#VID_04D9&PID_A0F8 suffix", {true, 0x04D9, 0xA0F8, -1, -1}},
        // Letters beyond F are taken by the pattern and stop the hex reading.
        {u"HID#VID_12G4&PID_ZZZZ", {true, 0x12, 0, -1, -1}},
        // Parts in another order are not parts of the pattern.
        {u"HID#VID_1209&PID_0001&MI_01&REV_0100", {true, 0x1209, 0x0001, 1, -1}},
    };
    for (const Case& c : cases) {
        const DevicePathIds ids = ParseDevicePath(c.path);
        SCOPED_TRACE(testing::Message() << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        EXPECT_EQ(ids.ok, c.expected.ok);
        EXPECT_EQ(ids.vendorId, c.expected.vendorId);
        EXPECT_EQ(ids.productId, c.expected.productId);
        EXPECT_EQ(ids.interfaceNumber, c.expected.interfaceNumber);
        EXPECT_EQ(ids.collection, c.expected.collection);
    }
}

TEST(DevicePath, RefusesNamesWithoutThePattern)
{
    for (const char16_t* path : {u"", u"/dev/hidraw3", u"\\\\?\\HID##/dev/hidraw3", u"HID#VID_120&PID_0001",
                                 u"HID#PID_0001&VID_1209", u"USB#VID_1209&PID_0001", u"HID#VID_1209&PID_00\u00e91"}) {
        const DevicePathIds ids = ParseDevicePath(path);
        EXPECT_FALSE(ids.ok);
        EXPECT_EQ(ids.vendorId, -1);
        EXPECT_EQ(ids.productId, -1);
    }
}

// Every path our transports give parses back to its ids.
TEST(DevicePath, ParsesTheProgramsOwnInterfacePaths)
{
    const DevicePathIds ids = ParseDevicePath(MakeInterfacePath(0xFEDC, 0x0BA9, 3, "/dev/hidraw0"));
    EXPECT_TRUE(ids.ok);
    EXPECT_EQ(ids.vendorId, 0xFEDC);
    EXPECT_EQ(ids.productId, 0x0BA9);
    EXPECT_EQ(ids.interfaceNumber, 3);
}

} // namespace
