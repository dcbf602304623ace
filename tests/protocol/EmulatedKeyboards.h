/*
 * Test fixture that puts two emulated HID keyboards, one legacy and one framed, on one emulated
 * transport and registers both with a HidDeviceManager. Tests get a KeyboardCommands for either
 * device type through CommandsFor, then inspect the matching EmulatedKeyboard's log and state
 * through KeyboardFor or the legacy_ and framed_ pointers.
 */
#pragma once

#include "device/EmulatedHidTransport.h"
#include "device/HidDeviceManager.h"
#include "protocol/KeyboardCommands.h"

#include <gtest/gtest.h>

#include <memory>

// A legacy keyboard (device type 1) and a framed one (device type 200) behind
// one device manager, as the shipped configuration lists them.
class EmulatedKeyboards : public testing::Test {
protected:
    static constexpr int32_t kLegacyType = 1;
    static constexpr int32_t kFramedType = 200;

    EmulatedKeyboards()
    {
        // Both keyboards are added and accepted before Refresh, so the manager sees them when it
        // enumerates; FindDevice in CommandsFor depends on that order.
        legacy_ = transport_->AddKeyboard(Setup("legacy", 0x0001, KeyboardGeneration::Legacy));
        framed_ = transport_->AddKeyboard(Setup("framed", 0x0002, KeyboardGeneration::Framed));
        manager_.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
        manager_.AddAcceptedDevice(0x1209, 0x0002, u"VID_1209&PID_0002");
        manager_.Refresh();
    }

    // Commands to the keyboard of that device type.
    KeyboardCommands CommandsFor(int32_t deviceType)
    {
        const bool framed = IsFramed(deviceType);
        return KeyboardCommands(manager_, deviceType, manager_.FindDevice(0x1209, framed ? 0x0002 : 0x0001));
    }
    EmulatedKeyboard& KeyboardFor(int32_t deviceType) { return IsFramed(deviceType) ? *framed_ : *legacy_; }

    // transport_ must stay declared before manager_: members initialise in declaration order, and
    // moving it below would hand the manager an empty pointer.
    std::shared_ptr<EmulatedHidTransport> transport_ = std::make_shared<EmulatedHidTransport>();
    HidDeviceManager manager_{transport_};
    std::shared_ptr<EmulatedKeyboard> legacy_;
    std::shared_ptr<EmulatedKeyboard> framed_;

private:
    static bool IsFramed(int32_t deviceType) { return GenerationForDeviceType(deviceType) == CommandGeneration::Framed; }
    static EmulatedKeyboardSetup Setup(const char* name, uint16_t productId, KeyboardGeneration generation)
    {
        EmulatedKeyboardSetup setup;
        setup.name = name;
        setup.productId = productId;
        setup.generation = generation;
        return setup;
    }
};
