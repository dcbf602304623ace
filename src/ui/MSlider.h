#pragma once

#include "ui/MControl.h"

// A horizontal slider over a range of whole numbers. Dragging moves the
// position; letting go reports notification 2 with the position as wParam.
// Its skin image (1 state) is the track background.
class MSlider : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MSlider";
    Text GetClass() const override { return kClassName; }

    // The position is kept inside the range; reversed bounds are swapped.
    void SetRange(int minimum, int maximum);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;

    // What the user's drag to pos ends with: the position (clamped) and
    // notification 2. Nothing when the slider cannot be used.
    void PerformSlide(int pos);

protected:
    void Paint(QPainter& painter) override;
    void OnMousePress(QPoint pos, bool right) override;
    void OnMouseMove(QPoint pos, bool leftDown) override;
    void OnMouseRelease(QPoint pos, bool right, bool inside) override;

private:
    int PosAt(int x) const;
    double TrackLeft() const;
    double TrackRight() const;

    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    bool dragging_ = false;
};
