#pragma once

#include "base/Text.h"
#include "definitions/LayoutDefinition.h"

#include <cstdint>
#include <functional>
#include <mutex>

// What the pages work on: the selected keyboard and where the user is on it.
// The worker writes it during a device switch; pages read it on either
// thread. One lock guards all of it, so a reader never sees half a switch.
struct SelectionState {
    int32_t deviceType = 0;       // 200 and up: the framed protocol
    int32_t devicePosition = -1;  // in HidDeviceManager's list; -1 for none
    int32_t keyboardIndex = 0;    // in the configured keyboard list
    Text layoutName;
    LayoutDefinition layout;
    int32_t currentProfile = 0;
    int32_t fnLayer = 0;          // the keyboard has one layer
    int32_t selectedKey = 0;      // HID usage of the key picked on the key page
    int32_t lightProfile = 1;
};

class Selection {
public:
    SelectionState Get() const;
    // Changes several fields at once under the lock. The function must not
    // call into the UI or take other locks.
    void Update(const std::function<void(SelectionState&)>& change);

    int32_t DeviceType() const;
    int32_t DevicePosition() const;
    int32_t KeyboardIndex() const;
    Text LayoutName() const;
    LayoutDefinition Layout() const;
    int32_t CurrentProfile() const;
    int32_t FnLayer() const;
    int32_t SelectedKey() const;
    int32_t LightProfile() const;

    void SetDeviceType(int32_t type);
    void SetDevicePosition(int32_t position);
    void SetCurrentProfile(int32_t profile);
    void SetSelectedKey(int32_t key);

private:
    template <typename T>
    T Read(T SelectionState::*field) const
    {
        std::lock_guard guard(lock_);
        return state_.*field;
    }

    mutable std::mutex lock_;
    SelectionState state_;
};
