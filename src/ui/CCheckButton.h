#pragma once

#include "ui/CheckableButton.h"

// A check box: a click toggles it, then reports notification 2.
class CCheckButton : public CheckableButton {
public:
    static constexpr const char16_t* kClassName = u"CCheckButton";
    Text GetClass() const override { return kClassName; }

protected:
    void OnClicked() override { ApplyCheck(!IsChecked()); }
    void PaintMark(QPainter& painter, const QRectF& box, bool checked, theme::State state) override;
};
