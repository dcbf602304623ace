/*
 * Holds the checked flag shared by checkable controls and paints the mark with its caption.
 * SetCheck routes every change through the virtual ApplyCheck inside UiCall, so a subclass can add
 * side effects to any change, then repaints. Paint draws either the subclass's PaintMark or one
 * state of the skin image, then the elided caption beside it.
 */
#include "ui/CheckableButton.h"

#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kMarkSize = 16;
constexpr int kMarkGap = 8;

} // namespace

void CheckableButton::SetCheck(int check)
{
    UiCall([&] {
        // Any non-zero value counts as checked.
        ApplyCheck(check != 0);
        Repaint();
    });
}

int CheckableButton::GetCheck() const
{
    return UiCall([&] { return checked_ ? 1 : 0; });
}

void CheckableButton::Paint(QPainter& painter)
{
    PaintBackground(painter);
    const QRect area = GetWidget()->rect();
    const theme::State state = CurrentState();
    QRectF mark;
    if (Image().IsNull()) {
        mark = QRectF(1, (area.height() - kMarkSize) / 2.0, kMarkSize, kMarkSize);
        PaintMark(painter, mark, checked_, state);
    } else {
        // One state of the image as a square mark, at most 24 pixels.
        const double side = std::min(area.height(), 24);
        mark = QRectF(0, (area.height() - side) / 2.0, side, side);
        // The checked image states follow the unchecked ones, so they start at 4.
        Image().Draw(painter, mark, (checked_ ? 4 : 0) + state);
    }
    const QRect textArea(static_cast<int>(mark.right()) + kMarkGap, 0,
                         area.width() - static_cast<int>(mark.right()) - kMarkGap, area.height());
    painter.setFont(TextFont());
    painter.setPen(state == theme::kDisabled ? theme::kTextDisabled : TextColor());
    const QString text =
        painter.fontMetrics().elidedText(ToQString(TextValue()), Qt::ElideRight, textArea.width());
    painter.drawText(textArea, TextFlags(), text);
}
