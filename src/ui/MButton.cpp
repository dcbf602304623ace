/*
 * Draws the button in two layers: first the face, from the skin image's frame for the current
 * state or from the theme when no image is loaded, then the text on top.
 */
#include "ui/MButton.h"

#include "ui/QtText.h"

#include <QPainter>
#include <QWidget>

MButton::MButton()
{
    SetDefaultAlignment(kAlignCenter, kVAlignCenter);
}

void MButton::Paint(QPainter& painter)
{
    const QRect area = GetWidget()->rect();
    const theme::State state = CurrentState();
    if (Image().IsNull())
        theme::PaintButtonFace(painter, area, state);
    else
        Image().Draw(painter, area, state);
    painter.setFont(TextFont());
    painter.setPen(state == theme::kDisabled ? theme::kTextDisabled : TextColor());
    // Six pixels on each side keep the text off the edges of the face; text wider than what is
    // left is cut with an ellipsis.
    const QRect textArea = area.adjusted(6, 0, -6, 0);
    const QString text = painter.fontMetrics().elidedText(ToQString(TextValue()), Qt::ElideRight,
                                                          textArea.width());
    painter.drawText(textArea, TextFlags(), text);
}
