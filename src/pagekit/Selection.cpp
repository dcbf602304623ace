/*
 * Guards one SelectionState with a mutex: each getter copies its field under the lock, and each
 * setter goes through Update. Separate getters lock separately, so two of them in a row may
 * straddle a device switch; Get copies the whole state under one lock for readers that need fields
 * that agree.
 */
#include "pagekit/Selection.h"

SelectionState Selection::Get() const
{
    std::lock_guard guard(lock_);
    return state_;
}

void Selection::Update(const std::function<void(SelectionState&)>& change)
{
    std::lock_guard guard(lock_);
    // The change runs with the lock held, so calling any Selection method from it blocks on the
    // same non-recursive mutex.
    change(state_);
}

int32_t Selection::DeviceType() const { return Read(&SelectionState::deviceType); }
int32_t Selection::DevicePosition() const { return Read(&SelectionState::devicePosition); }
int32_t Selection::KeyboardIndex() const { return Read(&SelectionState::keyboardIndex); }
Text Selection::LayoutName() const { return Read(&SelectionState::layoutName); }
LayoutDefinition Selection::Layout() const { return Read(&SelectionState::layout); }
int32_t Selection::CurrentProfile() const { return Read(&SelectionState::currentProfile); }
int32_t Selection::FnLayer() const { return Read(&SelectionState::fnLayer); }
int32_t Selection::SelectedKey() const { return Read(&SelectionState::selectedKey); }
int32_t Selection::LightProfile() const { return Read(&SelectionState::lightProfile); }

void Selection::SetDeviceType(int32_t type)
{
    Update([type](SelectionState& s) { s.deviceType = type; });
}

void Selection::SetDevicePosition(int32_t position)
{
    Update([position](SelectionState& s) { s.devicePosition = position; });
}

void Selection::SetCurrentProfile(int32_t profile)
{
    Update([profile](SelectionState& s) { s.currentProfile = profile; });
}

void Selection::SetSelectedKey(int32_t key)
{
    Update([key](SelectionState& s) { s.selectedKey = key; });
}
