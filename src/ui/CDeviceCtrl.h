#pragma once

#include "ui/MControl.h"

#include <cstdint>
#include <vector>

// The keyboard selector: one card per configured keyboard with its name and
// whether it is attached. A click on an attached keyboard's card chooses it
// and reports notification 1. The selector reports the chosen keyboard while
// it is attached, else the first attached one, so the controller always
// switches to a keyboard the user can use. Its skin image
// "img_device_state.png" has four states: absent, attached, hovered, chosen.
class CDeviceCtrl : public MControl {
public:
    static constexpr const char16_t* kClassName = u"CDeviceCtrl";
    Text GetClass() const override { return kClassName; }

    struct Device {
        Text name;
        int32_t vendorId = 0;
        int32_t productId = 0;
        int32_t deviceType = 0;
        bool connected = false;
    };

    void AddDevice(const Text& name, int32_t vendorId, int32_t productId, int32_t deviceType, bool connected);
    // State 0: absent; any other value: attached.
    void SetDeviceState(int32_t vendorId, int32_t productId, int state);
    // Device type of the keyboard the selector reports, 0 when none is attached.
    int32_t GetCurDeviceType() const;
    std::vector<Device> GetDevices() const;
    // Index of the card the user chose last, -1 before any choice.
    int GetChosenIndex() const;

    // Chooses the card at index as a click does (only attached keyboards).
    void PerformChoose(int index);

protected:
    void Paint(QPainter& painter) override;
    void OnMouseRelease(QPoint pos, bool right, bool inside) override;
    void OnMouseMove(QPoint pos, bool leftDown) override;
    void OnMouseLeave() override;

private:
    QRect CardRect(int index) const;
    int CardAt(QPoint pos) const;
    int ReportedIndex() const;

    std::vector<Device> devices_;
    int chosen_ = -1;
    int hover_ = -1;
};
