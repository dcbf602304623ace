/*
 * Paints the background colour, then the skin image stretched over the widget.
 */
#include "ui/MPicture.h"

#include <QPainter>
#include <QWidget>

void MPicture::Paint(QPainter& painter)
{
    PaintBackground(painter);
    Image().Draw(painter, GetWidget()->rect(), 0);
}
