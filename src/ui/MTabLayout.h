#pragma once

#include "ui/MControl.h"

// A page: a container whose controls show and hide with it. A tab control
// shows the page of the selected tab and hides the others.
class MTabLayout : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MTabLayout";
    Text GetClass() const override { return kClassName; }
    bool TakesMouse() const override { return false; }

protected:
    void Paint(QPainter& painter) override { PaintBackground(painter); }
};
