/*
 * Exercises the hidapi transport against the real library and real files, and the process-wide
 * device manager's switch between transports. Open sorts failures into NotFound and Failed by
 * looking at the path and the node before hidapi is asked. The manager test ends by handing the
 * singleton a fresh hidapi transport, so later tests in the same process do not find the emulator
 * still in place.
 */
#include "device/EmulatedHidTransport.h"
#include "device/HidDeviceManager.h"
#include "device/HidapiTransport.h"
#include "device/InterfacePath.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// With no HID device attached the loop body never runs, so on such a machine this test passes
// without checking anything.
TEST(HidapiTransport, ListsInterfacesInTheirInterfacePathForm)
{
    HidapiTransport transport;
    for (const HidInterfaceInfo& info : transport.Enumerate()) {
        EXPECT_TRUE(info.path.starts_with(u"\\\\?\\HID#VID_"));
        EXPECT_FALSE(NativeNodeOf(info.path).empty());
    }
}

TEST(HidapiTransport, TellsWhyAnInterfaceDidNotOpen)
{
    TempFolder folder;
    const std::string notHid = folder / "hidraw9";
    std::ofstream(notHid) << "plain file";
    HidapiTransport transport;

    EXPECT_EQ(transport.Open(u"/dev/hidraw0").status, HidOpenStatus::NotFound) << "not an interface path";
    EXPECT_EQ(transport.Open(MakeInterfacePath(0x1209, 1, 1, folder / "gone")).status, HidOpenStatus::NotFound);
    // Nodes that are not hidraw devices are refused before hidapi sees them.
    EXPECT_EQ(transport.Open(MakeInterfacePath(0x1209, 1, 1, notHid)).status, HidOpenStatus::Failed);
    // /dev/null exists but is not a hidraw node, so it fails the same way as the plain file above
    // rather than as NotFound.
    EXPECT_EQ(transport.Open(MakeInterfacePath(0x1209, 1, 1, "/dev/null")).status, HidOpenStatus::Failed);
}

// The composition of the simulator: the process-wide manager starts on hidapi
// and is handed the emulated keyboards.
TEST(HidDeviceManagerInstance, TakesTheTransportItIsGiven)
{
    HidDeviceManager& manager = HidDeviceManager::Instance();
    EXPECT_EQ(&manager, &HidDeviceManager::Instance());
    manager.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
    manager.Refresh();
    EXPECT_TRUE(manager.IsOpen());

    auto emulator = std::make_shared<EmulatedHidTransport>();
    EmulatedKeyboardSetup setup;
    setup.name = "legacy";
    emulator->AddKeyboard(setup);
    manager.UseTransport(emulator);
    // UseTransport drops the devices opened through the previous transport, so a Refresh is needed
    // before the emulated keyboard can be found.
    EXPECT_FALSE(manager.IsOpen()) << "the old list is closed";
    manager.Refresh();
    EXPECT_EQ(manager.FindDevice(0x1209, 0x0001), 0);
    manager.UseTransport(std::make_shared<HidapiTransport>());
}

} // namespace
