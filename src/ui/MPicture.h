#pragma once

#include "ui/MControl.h"

// An image stretched over the control's area. Without its image it draws
// only its background colour, so the dialog's own background shows.
class MPicture : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MPicture";
    Text GetClass() const override { return kClassName; }
    bool TakesMouse() const override { return false; }

protected:
    void Paint(QPainter& painter) override;
};
