/*
 * Paints a panel area. By default it fills with the theme's panel colour and draws a border; after
 * SetTransparent it uses one colour at two opacities, one for the fill and one for the border.
 */
#include "ui/CArea.h"

#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

QColor WithOpacity(MColor rgb, int percent)
{
    // Drops any bits above 0xRRGGBB, then maps a percent clamped to 0..100 onto an alpha of
    // 0..255. For example, 50 gives 127.
    QColor color = QColor::fromRgb(rgb & 0xFFFFFF);
    color.setAlpha(std::clamp(percent, 0, 100) * 255 / 100);
    return color;
}

} // namespace

void CArea::SetTransparent(int fillOpacity, int borderOpacity, MColor rgb)
{
    UiCall([&] {
        transparent_ = true;
        fillOpacity_ = fillOpacity;
        borderOpacity_ = borderOpacity;
        rgb_ = rgb;
        Repaint();
    });
}

void CArea::Paint(QPainter& painter)
{
    const QRect area = GetWidget()->rect();
    if (!transparent_) {
        painter.fillRect(area, theme::kPanel);
        painter.setPen(theme::kBorder);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        return;
    }
    painter.fillRect(area, WithOpacity(rgb_, fillOpacity_));
    // Areas of two pixels or less in either direction get only the fill, with no border.
    if (area.width() > 2 && area.height() > 2) {
        painter.setPen(WithOpacity(rgb_, borderOpacity_));
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
}
