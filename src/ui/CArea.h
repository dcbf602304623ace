#pragma once

#include "ui/MControl.h"

// A plain area: a frame behind other controls, an edge line or a header
// band, and a container other controls may be placed in. By default a dark
// panel with a thin border.
class CArea : public MControl {
public:
    static constexpr const char16_t* kClassName = u"CArea";
    Text GetClass() const override { return kClassName; }
    bool TakesMouse() const override { return false; }

    // Fills the area with rgb (0xRRGGBB) at fillOpacity percent and draws its
    // one-pixel border in the same colour at borderOpacity percent.
    void SetTransparent(int fillOpacity, int borderOpacity, MColor rgb);

protected:
    void Paint(QPainter& painter) override;

private:
    bool transparent_ = false;
    int fillOpacity_ = 0;
    int borderOpacity_ = 0;
    MColor rgb_ = 0;
};
