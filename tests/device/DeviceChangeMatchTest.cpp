#include "base/Format.h"
#include "device/DeviceChangeMatch.h"
#include "device/InterfacePath.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

KeyboardEntry Entry(int32_t deviceType, int32_t vendorId, int32_t productId, int32_t connected)
{
    KeyboardEntry entry;
    entry.deviceType = deviceType;
    entry.vendorId = vendorId;
    entry.productId = productId;
    entry.pathPattern = FormatText(u"VID_%04X&PID_%04X", vendorId, productId);
    entry.connected = connected;
    return entry;
}

class DeviceChangeMatchTest : public testing::Test {
protected:
    DeviceChangeOutcome Notify(uint32_t event, const Text& name, int32_t headerType = kDeviceInterfaceHeader)
    {
        return MatchDeviceChange(event, {headerType, name}, keyboards_);
    }

    // A legacy and a framed keyboard, both attached.
    std::vector<KeyboardEntry> keyboards_{Entry(101, 0x1209, 0x0001, 1), Entry(201, 0x1209, 0x0002, 1)};
};

Text PathOf(uint16_t vendorId, uint16_t productId, int32_t interfaceNumber)
{
    return MakeInterfacePath(vendorId, productId, interfaceNumber, "/dev/hidraw" + std::to_string(interfaceNumber));
}

// A keyboard with three interfaces raises three arrivals; each queues its own
// refresh.
TEST_F(DeviceChangeMatchTest, EveryInterfaceOfAnArrivingKeyboardQueuesARefresh)
{
    for (int32_t interfaceNumber = 0; interfaceNumber < 3; ++interfaceNumber) {
        const DeviceChangeOutcome outcome = Notify(kDeviceArrivalEvent, PathOf(0x1209, 0x0002, interfaceNumber));
        EXPECT_TRUE(outcome.matched);
        EXPECT_EQ(outcome.task, kArrivalTask);
        EXPECT_EQ(outcome.lastChange, kLastChangeArrival);
        EXPECT_EQ(outcome.changedDeviceType, 201);
    }
}

TEST_F(DeviceChangeMatchTest, ArrivalMatchesThePatternInAnyCase)
{
    const DeviceChangeOutcome outcome = Notify(kDeviceArrivalEvent, u"\\\\?\\hid#vid_1209&pid_0001&mi_01#x");
    EXPECT_TRUE(outcome.matched);
    EXPECT_EQ(outcome.changedDeviceType, 101);
}

// A removal counts once per attached keyboard: the first clears the
// connected flag, later ones for the same keyboard queue nothing.
TEST_F(DeviceChangeMatchTest, SecondRemovalOfTheSameKeyboardIsIgnored)
{
    const DeviceChangeOutcome first = Notify(kDeviceRemoveCompleteEvent, PathOf(0x1209, 0x0001, 0));
    EXPECT_TRUE(first.matched);
    EXPECT_EQ(first.task, kRemovalTask);
    EXPECT_EQ(first.lastChange, kLastChangeRemoval);
    EXPECT_EQ(first.changedDeviceType, 101);
    EXPECT_EQ(keyboards_[0].connected, 0);
    EXPECT_EQ(keyboards_[1].connected, 1);

    EXPECT_FALSE(Notify(kDeviceRemoveCompleteEvent, PathOf(0x1209, 0x0001, 1)).matched);
    // The other keyboard is still removable.
    EXPECT_EQ(Notify(kDeviceRemoveCompleteEvent, PathOf(0x1209, 0x0002, 1)).changedDeviceType, 201);
}

// Removals look for each id on its own, so ids that appear anywhere (here the
// product id in the serial part) make it that keyboard's removal; the first
// attached entry whose ids both occur wins.
TEST_F(DeviceChangeMatchTest, RemovalFindsTheIdsAnywhereInTheName)
{
    const DeviceChangeOutcome outcome =
        Notify(kDeviceRemoveCompleteEvent, u"\\\\?\\HID#VID_1209&PID_7777#serial_0002&0000#{guid}");
    EXPECT_TRUE(outcome.matched);
    EXPECT_EQ(outcome.changedDeviceType, 201);
    EXPECT_EQ(keyboards_[1].connected, 0);
}

// Nothing that is not a configured keyboard's arrival or removal changes
// anything.
TEST_F(DeviceChangeMatchTest, UnrelatedNotificationsChangeNothing)
{
    struct Case {
        uint32_t event;
        const char16_t* name;
        int32_t headerType;
    };
    const Case cases[] = {
        {kDeviceArrivalEvent, u"\\\\?\\HID#VID_046D&PID_C52B&MI_00#/dev/hidraw0", kDeviceInterfaceHeader},
        {kDeviceRemoveCompleteEvent, u"\\\\?\\HID#VID_046D&PID_C52B&MI_00#/dev/hidraw0", kDeviceInterfaceHeader},
        {kDeviceArrivalEvent, u"\\\\?\\HID##/dev/hidraw0", kDeviceInterfaceHeader},
        {kDeviceRemoveCompleteEvent, u"", kDeviceInterfaceHeader},
        // The arrival pattern needs the ids together in that form.
        {kDeviceArrivalEvent, u"\\\\?\\HID#VID_1209&PID_7777#serial_0001", kDeviceInterfaceHeader},
        // Only device interface headers, and only arrival and removal complete.
        {kDeviceArrivalEvent, u"\\\\?\\HID#VID_1209&PID_0001#x", 2},
        {0x8001, u"\\\\?\\HID#VID_1209&PID_0001#x", kDeviceInterfaceHeader},
        {0x8003, u"\\\\?\\HID#VID_1209&PID_0001#x", kDeviceInterfaceHeader},
        {0x0007, u"\\\\?\\HID#VID_1209&PID_0001#x", kDeviceInterfaceHeader},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Notify(c.event, c.name, c.headerType).matched) << c.event;
        EXPECT_EQ(keyboards_[0].connected, 1);
        EXPECT_EQ(keyboards_[1].connected, 1);
    }
}

TEST_F(DeviceChangeMatchTest, RemovalOfAnAbsentKeyboardIsIgnored)
{
    keyboards_[0].connected = 0;
    keyboards_[1].connected = 0;
    EXPECT_FALSE(Notify(kDeviceRemoveCompleteEvent, PathOf(0x1209, 0x0001, 0)).matched);
    // Arrivals do not look at the flag.
    EXPECT_TRUE(Notify(kDeviceArrivalEvent, PathOf(0x1209, 0x0001, 0)).matched);
}

TEST_F(DeviceChangeMatchTest, EventCodesOfTheNotifications)
{
    EXPECT_EQ(DeviceEventOf(DeviceChange::Arrival), kDeviceArrivalEvent);
    EXPECT_EQ(DeviceEventOf(DeviceChange::Removal), kDeviceRemoveCompleteEvent);
}

} // namespace
