#pragma once

#include "ui/MControl.h"

// A push button with a centred text; its skin image has 4 states (normal,
// hover, pressed, disabled). A click reports notification 2.
class MButton : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MButton";
    Text GetClass() const override { return kClassName; }

    MButton();

protected:
    int DefaultImageStates() const override { return 4; }
    void Paint(QPainter& painter) override;
};
