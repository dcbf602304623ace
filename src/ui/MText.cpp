/*
 * Draws the control's text inside its rectangle less 2 pixels at each side, greyed when disabled.
 * In multi-line mode the text is word-wrapped; otherwise it is one line elided at the right edge.
 */
#include "ui/MText.h"

#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

void MText::SetMultiLine(bool multiLine)
{
    UiCall([&] {
        multiLine_ = multiLine;
        Repaint();
    });
}

void MText::Paint(QPainter& painter)
{
    PaintBackground(painter);
    const QRect area = GetWidget()->rect().adjusted(2, 0, -2, 0);
    painter.setFont(TextFont());
    painter.setPen(CurrentState() == theme::kDisabled ? theme::kTextDisabled : TextColor());
    const QString text = ToQString(TextValue());
    if (multiLine_) {
        painter.drawText(area, TextFlags() | Qt::TextWordWrap, text);
        return;
    }
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width());
    painter.drawText(area, TextFlags(), shown);
}
