/*
 * Holds the emulated keyboards under mutex_ and shows them through the HID transport interface.
 * Enumerate lists only plugged keyboards, and Open finds the keyboard that owns a path and opens
 * that interface index. Plug and Unplug change a keyboard's state. Under listenerMutex_ they then
 * notify the listener once for each distinct node path, so a shared node raises a single
 * notification.
 */
#include "device/EmulatedHidTransport.h"

EmulatedHidTransport::EmulatedHidTransport() : log_(std::make_shared<EmulatorReportLog>()) {}

std::shared_ptr<EmulatedKeyboard> EmulatedHidTransport::AddKeyboard(const EmulatedKeyboardSetup& setup)
{
    std::lock_guard lock(mutex_);
    for (const auto& keyboard : keyboards_)
        if (keyboard->Name() == setup.name)
            return nullptr;
    // Serials start at 1 and rise with each added keyboard, which keeps node paths such as
    // emulated/1/0 unique. A refused duplicate name does not use up a serial.
    keyboards_.push_back(std::make_shared<EmulatedKeyboard>(setup, nextSerial_++, log_));
    return keyboards_.back();
}

std::shared_ptr<EmulatedKeyboard> EmulatedHidTransport::Keyboard(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    for (const auto& keyboard : keyboards_)
        if (keyboard->Name() == name)
            return keyboard;
    return nullptr;
}

std::vector<std::shared_ptr<EmulatedKeyboard>> EmulatedHidTransport::Keyboards() const
{
    std::lock_guard lock(mutex_);
    return keyboards_;
}

bool EmulatedHidTransport::Plug(std::string_view name)
{
    return SetPlugged(name, true);
}

bool EmulatedHidTransport::Unplug(std::string_view name)
{
    return SetPlugged(name, false);
}

bool EmulatedHidTransport::SetPlugged(std::string_view name, bool plugged)
{
    // Keyboard takes and releases mutex_ before listenerMutex_ is taken, so this path never holds
    // both locks at once.
    const std::shared_ptr<EmulatedKeyboard> keyboard = Keyboard(name);
    if (!keyboard || keyboard->IsPlugged() == plugged)
        return false;
    // The state changes before the listener is told, so a listener that enumerates during the call
    // already sees the change.
    keyboard->SetPlugged(plugged);
    std::lock_guard lock(listenerMutex_);
    if (listener_ != nullptr)
        for (const Text& path : keyboard->NodePaths())
            listener_->OnDeviceNotification(plugged ? DeviceChange::Arrival : DeviceChange::Removal, path);
    return true;
}

std::vector<HidInterfaceInfo> EmulatedHidTransport::Enumerate()
{
    std::vector<HidInterfaceInfo> interfaces;
    for (const auto& keyboard : Keyboards())
        if (keyboard->IsPlugged())
            interfaces.insert(interfaces.end(), keyboard->Interfaces().begin(), keyboard->Interfaces().end());
    return interfaces;
}

HidOpenResult EmulatedHidTransport::Open(const Text& path)
{
    // Every keyboard is searched, plugged or not. For an unplugged one, the keyboard's own Open
    // answers NotFound.
    for (const auto& keyboard : Keyboards()) {
        const std::vector<HidInterfaceInfo>& interfaces = keyboard->Interfaces();
        for (size_t i = 0; i < interfaces.size(); ++i)
            if (interfaces[i].path == path)
                return keyboard->Open(i);
    }
    return {HidOpenStatus::NotFound, nullptr};
}

void EmulatedHidTransport::SetListener(DeviceNotificationListener* listener)
{
    std::lock_guard lock(listenerMutex_);
    listener_ = listener;
}
