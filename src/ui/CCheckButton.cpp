/*
 * Draws the check box mark: a filled accent square with a white-on-dark tick when checked, else an
 * empty field with a border that turns accent on hover or press.
 */
#include "ui/CCheckButton.h"

#include <QPainter>
#include <QPainterPath>

void CCheckButton::PaintMark(QPainter& painter, const QRectF& box, bool checked, theme::State state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool disabled = state == theme::kDisabled;
    QColor border = state == theme::kHover || state == theme::kPressed ? theme::kAccent : theme::kBorder;
    if (disabled)
        border = theme::kSurface;
    // The half-pixel inset puts the one-pixel outline on whole pixels, so with antialiasing the
    // line stays sharp.
    const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(disabled ? theme::kSurface : theme::kAccent);
        painter.drawRoundedRect(r, 3, 3);
        QPainterPath tick;
        // The tick's three points are fractions of the box. In a 20-pixel box it starts at (4.8,
        // 10.4), drops to (8.6, 14) and rises to (15.4, 6.4).
        tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
        painter.setPen(QPen(disabled ? theme::kTextDisabled : theme::kBackground, 2, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(border, 1));
        painter.setBrush(disabled ? theme::kPanel : theme::kField);
        painter.drawRoundedRect(r, 3, 3);
    }
    painter.restore();
}
