/*
 * Radio buttons that share a group name within one dialog uncheck each other. Checking one runs
 * the base check and then clears every other checked member of the same group.
 */
#include "ui/CRadioButton.h"

#include "ui/MDialog.h"
#include "ui/UiCall.h"

#include <QPainter>

void CRadioButton::SetGroupName(const Text& group)
{
    UiCall([&] { group_ = group; });
}

Text CRadioButton::GetGroupName() const
{
    return UiCall([&] { return group_; });
}

void CRadioButton::ApplyCheck(bool checked)
{
    CheckableButton::ApplyCheck(checked);
    // An empty group name, or no dialog, makes the button act on its own.
    if (!checked || group_.empty() || !GetDialog())
        return;
    for (MControl* control : GetDialog()->GetControls()) {
        auto* other = dynamic_cast<CRadioButton*>(control);
        if (other && other != this && other->group_ == group_ && other->IsChecked()) {
            // The qualified call skips this override, so unchecking a peer never walks the group
            // again.
            other->CheckableButton::ApplyCheck(false);
            other->Repaint();
        }
    }
}

void CRadioButton::PaintMark(QPainter& painter, const QRectF& box, bool checked, theme::State state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool disabled = state == theme::kDisabled;
    // The ring is drawn in the accent colour when the button is checked, hovered or pressed.
    QColor ring = checked || state == theme::kHover || state == theme::kPressed ? theme::kAccent
                                                                                : theme::kBorder;
    if (disabled)
        ring = theme::kSurface;
    painter.setPen(QPen(ring, 1.5));
    painter.setBrush(disabled ? theme::kPanel : theme::kField);
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(disabled ? theme::kTextDisabled : theme::kAccent);
        // The inner dot's radius is 22% of the box. For example, a 16-pixel box gets a dot about
        // 3.5 pixels in radius.
        painter.drawEllipse(box.center(), box.width() * 0.22, box.height() * 0.22);
    }
    painter.restore();
}
