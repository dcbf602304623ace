/*
 * Paints an image button: from its skin image when it has one, else as a themed glyph over a
 * rounded highlight on hover or press.
 */
#include "ui/CImageButton.h"

#include "ui/QtText.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

void CImageButton::Paint(QPainter& painter)
{
    const QRect area = GetWidget()->rect();
    const theme::State state = CurrentState();
    if (!Image().IsNull()) {
        // The current theme state is passed as the image's state index.
        Image().Draw(painter, area, state);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QColor glyphColor = theme::kText;
    if (state == theme::kHover || state == theme::kPressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state == theme::kPressed ? theme::kAccentPressed : theme::kSurfaceHover);
        painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        glyphColor = state == theme::kPressed ? QColor(Qt::white) : theme::kAccent;
    } else if (state == theme::kDisabled) {
        glyphColor = theme::kTextDisabled;
    }
    Text glyph = theme::GlyphForImage(Image().File());
    // Glyph choice goes image name first, then the control's text, and finally a plain dot.
    if (glyph.empty())
        glyph = TextValue();
    painter.setPen(glyphColor);
    if (glyph.empty()) {
        painter.setBrush(glyphColor);
        // With no glyph at all, a filled dot is drawn whose radius is a sixth of the smaller side.
        const double r = std::min(area.width(), area.height()) / 6.0;
        painter.drawEllipse(QRectF(area).center(), r, r);
        return;
    }
    // The glyph's size is three fifths of the smaller side, never under 8. For example, a 24-pixel
    // button gets size 14.
    painter.setFont(theme::Font(std::max(std::min(area.width(), area.height()) * 3 / 5, 8)));
    painter.drawText(area, Qt::AlignCenter, ToQString(glyph));
}
