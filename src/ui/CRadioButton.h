#pragma once

#include "ui/CheckableButton.h"

// A radio button. Buttons of one dialog with the same group name exclude
// each other: checking one (by a click or SetCheck) clears the others. A
// button without a group stands alone. A click checks it, then reports
// notification 2.
class CRadioButton : public CheckableButton {
public:
    static constexpr const char16_t* kClassName = u"CRadioButton";
    Text GetClass() const override { return kClassName; }

    void SetGroupName(const Text& group);
    Text GetGroupName() const;

protected:
    void OnClicked() override { ApplyCheck(true); }
    void ApplyCheck(bool checked) override;
    void PaintMark(QPainter& painter, const QRectF& box, bool checked, theme::State state) override;

private:
    Text group_;
};
