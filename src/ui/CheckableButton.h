#pragma once

#include "ui/MControl.h"

#include <QRectF>

// A box or round mark with a text beside it that is either checked or not.
// Its skin image has 8 states: normal, hover, pressed, disabled unchecked,
// then the same four checked. The mark sits at the left, the text right of it.
class CheckableButton : public MControl {
public:
    void SetCheck(int check);
    // Non-zero when checked.
    int GetCheck() const;

protected:
    int DefaultImageStates() const override { return 8; }
    void Paint(QPainter& painter) override;
    // Draws the mark where no skin image exists.
    virtual void PaintMark(QPainter& painter, const QRectF& box, bool checked, theme::State state) = 0;
    // Changes the state on the UI thread (radio buttons clear their group).
    virtual void ApplyCheck(bool checked) { checked_ = checked; }
    bool IsChecked() const { return checked_; }

private:
    bool checked_ = false;
};
