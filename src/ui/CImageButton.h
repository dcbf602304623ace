#pragma once

#include "ui/MControl.h"

// A small button that is all image (4 states: normal, hover, pressed,
// disabled), usually with a tooltip. Without its image it shows a glyph for
// the function its image name tells ("close", "min", "add", ...).
class CImageButton : public MControl {
public:
    static constexpr const char16_t* kClassName = u"CImageButton";
    Text GetClass() const override { return kClassName; }

protected:
    int DefaultImageStates() const override { return 4; }
    void Paint(QPainter& painter) override;
};
