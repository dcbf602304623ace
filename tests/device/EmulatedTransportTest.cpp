/*
 * Exercises EmulatedHidTransport on its own, and the simulator presets through HidDeviceManager.
 * The transport keeps named keyboards; Plug and Unplug change what Enumerate lists and tell the
 * listener once per interface or node; handles opened before an unplug stay dead; and request
 * reports queue only on handles of the request interface. Throughout, usage page 0xFF01 is the
 * command interface and 0xFFFF the request interface. Report logging is checked line by line after
 * being mirrored to a temporary file.
 */
#include "device/EmulatedHidTransport.h"
#include "device/EmulatorPresets.h"
#include "device/HidDeviceManager.h"

#include "Reports.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

namespace {

struct Notification {
    DeviceChange change;
    Text path;
};

// The tests read seen right after Plug or Unplug returns, so they rely on each notice having been
// delivered by then on the calling thread.
class RecordingListener : public DeviceNotificationListener {
public:
    void OnDeviceNotification(DeviceChange change, const Text& interfacePath) override
    {
        seen.push_back({change, interfacePath});
    }
    std::vector<Notification> seen;
};

std::vector<Text> PathsOf(const std::vector<HidInterfaceInfo>& interfaces)
{
    std::vector<Text> paths;
    for (const HidInterfaceInfo& info : interfaces)
        paths.push_back(info.path);
    return paths;
}

// Returns the first interface with that usage page; when none matches, the result is
// default-constructed and the caller's status check fails.
HidOpenResult OpenByUsagePage(EmulatedHidTransport& transport, uint16_t usagePage)
{
    for (const HidInterfaceInfo& info : transport.Enumerate())
        if (info.usagePage == usagePage)
            return transport.Open(info.path);
    return {};
}

TEST(EmulatedTransport, PlugAndUnplugChangeTheListAndNotifyPerInterface)
{
    EmulatedHidTransport transport;
    RecordingListener listener;
    transport.SetListener(&listener);
    EmulatedKeyboardSetup setup;
    setup.name = "legacy";
    // Added unplugged, the keyboard lists nothing and notifies nothing until Plug.
    setup.plugged = false;
    const auto keyboard = transport.AddKeyboard(setup);
    ASSERT_TRUE(keyboard);
    EXPECT_FALSE(transport.AddKeyboard(setup)) << "names are unique";
    EXPECT_TRUE(transport.Enumerate().empty());

    ASSERT_TRUE(transport.Plug("legacy"));
    // Plugging a keyboard that is already plugged is refused and adds no notices, as the count of
    // three below shows.
    EXPECT_FALSE(transport.Plug("legacy"));
    const std::vector<Text> paths = PathsOf(transport.Enumerate());
    // A default keyboard lists three interfaces, and the notices come in the same order as
    // Enumerate lists them.
    ASSERT_EQ(paths.size(), 3u);
    ASSERT_EQ(listener.seen.size(), 3u);
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(listener.seen[i].change, DeviceChange::Arrival);
        EXPECT_EQ(listener.seen[i].path, paths[i]);
        EXPECT_NE(paths[i].find(u"VID_1209&PID_0001"), Text::npos);
    }

    ASSERT_TRUE(transport.Unplug("legacy"));
    EXPECT_TRUE(transport.Enumerate().empty());
    // Unplugging adds one removal notice for each of the three interfaces.
    ASSERT_EQ(listener.seen.size(), 6u);
    EXPECT_EQ(listener.seen[5].change, DeviceChange::Removal);
    EXPECT_FALSE(transport.Unplug("nobody"));

    transport.SetListener(nullptr);
    transport.Plug("legacy");
    EXPECT_EQ(listener.seen.size(), 6u);
}

TEST(EmulatedTransport, HandlesFromBeforeAnUnplugStayDead)
{
    EmulatedHidTransport transport;
    EmulatedKeyboardSetup setup;
    setup.name = "legacy";
    transport.AddKeyboard(setup);
    HidOpenResult old = OpenByUsagePage(transport, 0xFF01);
    ASSERT_EQ(old.status, HidOpenStatus::Opened);
    const Block music = MakeBlock({0x07, 0x23, 0x45, 0x67, 0x89, 0x01, 0x10});
    // A successful feature report returns its length, 64 bytes.
    EXPECT_EQ(old.connection->SendFeatureReport(music), 64);

    transport.Unplug("legacy");
    EXPECT_EQ(old.connection->SendFeatureReport(music), -1);
    transport.Plug("legacy");
    // The handle stays bound to the plug it was opened in, so it still fails after the keyboard
    // comes back.
    EXPECT_EQ(old.connection->SendFeatureReport(music), -1);

    HidOpenResult fresh = OpenByUsagePage(transport, 0xFF01);
    ASSERT_EQ(fresh.status, HidOpenStatus::Opened);
    EXPECT_EQ(fresh.connection->SendFeatureReport(music), 64);
    // Only the two sends that returned 64 count; the two failed ones left no music report.
    EXPECT_EQ(transport.Keyboard("legacy")->State().musicReports, 2);
}

TEST(EmulatedTransport, RequestReportsReachOpenRequestHandles)
{
    EmulatedHidTransport transport;
    EmulatedKeyboardSetup setup;
    setup.name = "legacy";
    const auto keyboard = transport.AddKeyboard(setup);
    HidOpenResult request = OpenByUsagePage(transport, 0xFFFF);
    HidOpenResult command = OpenByUsagePage(transport, 0xFF01);
    ASSERT_EQ(request.status, HidOpenStatus::Opened);
    ASSERT_EQ(command.status, HidOpenStatus::Opened);

    std::array<uint8_t, 4> buffer{};
    // A timeout of 0 returns at once, giving 0 when no input is pending.
    EXPECT_EQ(request.connection->Read(buffer, 0), 0) << "nothing pending";
    ASSERT_TRUE(keyboard->SendRequest(0x12));
    ASSERT_EQ(request.connection->Read(buffer, 1000), 4);
    EXPECT_EQ(buffer, (std::array<uint8_t, 4>{0x05, 0x00, 0x12, 0x00}));
    EXPECT_EQ(command.connection->Read(buffer, 0), 0) << "requests come on their own interface";

    const std::vector<LoggedReport> log = keyboard->Log();
    // Only the keyboard's request shows up in its log; the reads leave no entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].direction, ReportDirection::Input);

    transport.Unplug("legacy");
    EXPECT_FALSE(keyboard->SendRequest(0x12));
    // Once the keyboard is unplugged, a read reports kHidInterfaceGone even with a zero timeout,
    // rather than 0.
    EXPECT_EQ(request.connection->Read(buffer, 0), kHidInterfaceGone);
}

// As on hidraw: a handle keeps the requests sent from its open on, not those
// from before, and a full queue loses the newest ones.
TEST(EmulatedTransport, RequestsQueueFromTheOpenAndUpToALimit)
{
    EmulatedHidTransport transport;
    const auto keyboard = transport.AddKeyboard({});
    ASSERT_TRUE(keyboard->SendRequest(0x01));
    HidOpenResult request = OpenByUsagePage(transport, 0xFFFF);
    ASSERT_EQ(request.status, HidOpenStatus::Opened);
    // Every send succeeds even after the handle's queue is full; the extra two requests are
    // dropped on the handle's side. For a queue length N, the reads give 0x10 up to 0x10 + N - 1.
    for (size_t i = 0; i < EmulatedKeyboard::kInputQueueLength + 2; ++i)
        ASSERT_TRUE(keyboard->SendRequest(static_cast<uint8_t>(0x10 + i)));

    std::array<uint8_t, 4> buffer{};
    std::vector<uint8_t> actions;
    while (request.connection->Read(buffer, 0) > 0)
        actions.push_back(buffer[2]);
    ASSERT_EQ(actions.size(), EmulatedKeyboard::kInputQueueLength);
    EXPECT_EQ(actions.front(), 0x10) << "the request from before the open is not kept";
    EXPECT_EQ(actions.back(), 0x10 + EmulatedKeyboard::kInputQueueLength - 1);
}

// Both vendor collections in one report descriptor: listed as two interfaces
// on one node, announced once per plug, and one handle on the node both takes
// commands and reads requests.
TEST(EmulatedTransport, TwoCollectionsOnOneNode)
{
    EmulatedHidTransport transport;
    RecordingListener listener;
    transport.SetListener(&listener);
    EmulatedKeyboardSetup setup;
    // sharedNode puts the command and request collections behind one path, which the Enumerate
    // checks below confirm.
    setup.sharedNode = true;
    setup.plugged = false;
    const auto keyboard = transport.AddKeyboard(setup);
    ASSERT_TRUE(transport.Plug("keyboard"));

    const std::vector<HidInterfaceInfo> interfaces = transport.Enumerate();
    ASSERT_EQ(interfaces.size(), 3u);
    EXPECT_EQ(interfaces[1].usagePage, 0xFF01);
    EXPECT_EQ(interfaces[2].usagePage, 0xFFFF);
    EXPECT_EQ(interfaces[1].path, interfaces[2].path);
    // The two notices are the first interface's node and the shared node, the second carrying the
    // shared path.
    ASSERT_EQ(listener.seen.size(), 2u) << "one notification per node";
    EXPECT_EQ(listener.seen[1].path, interfaces[1].path);

    // Opening by the request entry's path opens the shared node, which takes the command's feature
    // report as well as delivering requests.
    HidOpenResult node = transport.Open(interfaces[2].path);
    ASSERT_EQ(node.status, HidOpenStatus::Opened);
    const Block music = MakeBlock({0x07, 0x23, 0x45, 0x67, 0x89, 0x01, 0x10});
    EXPECT_EQ(node.connection->SendFeatureReport(music), 64);
    ASSERT_TRUE(keyboard->SendRequest(0x12));
    std::array<uint8_t, 4> buffer{};
    EXPECT_EQ(node.connection->Read(buffer, 0), 4);
    EXPECT_EQ(buffer[2], 0x12);
    transport.SetListener(nullptr);
}

TEST(EmulatedTransport, OpenRefusedForLackOfPermission)
{
    EmulatedHidTransport transport;
    const auto keyboard = transport.AddKeyboard({});
    keyboard->SetFaults({.refuseOpen = true});
    EXPECT_EQ(OpenByUsagePage(transport, 0xFF01).status, HidOpenStatus::PermissionDenied);
    // A path that carries the right ids but names no listed node is NotFound, not
    // PermissionDenied: the refusal applies only to the keyboard's own interfaces.
    EXPECT_EQ(transport.Open(u"\\\\?\\HID#VID_1209&PID_0001&MI_01#elsewhere").status, HidOpenStatus::NotFound);
}

// The line without its leading time, which must be milliseconds with three decimals.
std::string AfterTime(const std::string& line)
{
    // A well-formed time has exactly three digits between the dot and the space: for "12.345
    // out:x", the dot is at 2 and the space at 6, which equals 2 + 4, so "out:x" is returned. A
    // dot at position 0, meaning no whole milliseconds, is rejected, as is any non-digit before
    // the space.
    const size_t space = line.find(' ');
    const size_t dot = line.find('.');
    if (space == std::string::npos || dot == std::string::npos || dot == 0 || space != dot + 4)
        return "malformed time";
    for (size_t i = 0; i < space; ++i)
        if (i != dot && !std::isdigit(static_cast<unsigned char>(line[i])))
            return "malformed time";
    return line.substr(space + 1);
}

// Each byte of a logged report prints as a space and two hex digits, so the tail of zero bytes is
// built the same way.
std::string Zeros(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += " 00";
    return s;
}

TEST(EmulatorLog, MirrorsOneLinePerReportToItsFile)
{
    TempFolder folder;
    EmulatedHidTransport transport;
    EmulatedKeyboardSetup setup;
    setup.name = "framed";
    setup.generation = KeyboardGeneration::Framed;
    setup.productId = 0x0002;
    setup.firmwareVersion = 205;
    transport.AddKeyboard(setup);
    // The temporary folder holds the mirrored log, so each run starts with an empty file.
    const std::string path = folder / "reports.log";
    ASSERT_TRUE(transport.Log().MirrorTo(path));

    HidOpenResult command = OpenByUsagePage(transport, 0xFF01);
    ASSERT_EQ(command.status, HidOpenStatus::Opened);
    const std::vector<uint8_t> light = OutputReport(MakeBlock({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x03, 0x02}));
    command.connection->Write(light);
    // Report id 07 is the version request; the framed keyboard set to 205 answers 02 05 in the
    // following bytes.
    Block reply = MakeBlock({0x07});
    command.connection->GetFeatureReport(reply);

    std::ifstream in(path);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    // Only the write and the get are logged, one line each; opening the handle adds no line.
    EXPECT_FALSE(std::getline(in, third));
    // The output line has 65 bytes, a leading 00 then the 8 block bytes and 56 zeros, while the
    // feature reply on the next line has 64: 07 02 05 plus 61 zeros.
    EXPECT_EQ(AfterTime(first), "out:framed 00 BB AA 99 88 AA 00 03 02" + Zeros(56)) << first;
    EXPECT_EQ(AfterTime(second), "get:framed 07 02 05" + Zeros(61)) << second;
}

// The simulator's composition: preset keyboards behind the manager.
TEST(EmulatorPresets, BothKeyboardsServeTheConfiguredIds)
{
    // An unknown or empty selection such as "none" yields no keyboards.
    EXPECT_TRUE(PresetKeyboards("none").empty());
    auto transport = std::make_shared<EmulatedHidTransport>();
    for (const EmulatedKeyboardSetup& setup : PresetKeyboards("both"))
        transport->AddKeyboard(setup);
    HidDeviceManager manager(transport);
    manager.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
    manager.AddAcceptedDevice(0x1209, 0x0002, u"VID_1209&PID_0002");
    manager.Refresh();

    ASSERT_EQ(manager.DeviceCount(), 2);
    int32_t version = 0;
    EXPECT_TRUE(manager.QueryFirmwareVersion(version, manager.FindDevice(0x1209, 0x0002)));
    // The framed preset answers with 0x0200, so FindDevice must have placed product 0x0002 at the
    // position queried.
    EXPECT_EQ(version, 0x0200);
    EXPECT_EQ(transport->Keyboard("framed")->Setup().generation, KeyboardGeneration::Framed);
    EXPECT_EQ(transport->Keyboard("legacy")->Setup().generation, KeyboardGeneration::Legacy);
}

} // namespace
