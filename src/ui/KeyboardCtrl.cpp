#include "ui/KeyboardCtrl.h"

#include "ui/QtText.h"
#include "ui/Theme.h"
#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

void KeyboardCtrl::ClearItem()
{
    UiCall([&] {
        keys_.clear();
        Repaint();
    });
}

void KeyboardCtrl::SetKeyboardImage(const Text& image)
{
    UiCall([&] {
        keyboardImage_.Load(image, 1);
        Repaint();
    });
}

void KeyboardCtrl::SetWidthAndHeight(int width, int height)
{
    UiCall([&] {
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        Repaint();
    });
}

void KeyboardCtrl::AddKeyItem(const Text& name, const Text& desc, uint32_t code, const MRect& rect,
                              const Text& icon)
{
    UiCall([&] {
        keys_.push_back(KeyItem{name, desc, code, rect, icon});
        Repaint();
    });
}

void KeyboardCtrl::SetLightModeColor(int mode, MColor color)
{
    UiCall([&] {
        lightMode_ = mode;
        lightColor_ = color;
        Repaint();
    });
}

std::vector<KeyboardCtrl::KeyItem> KeyboardCtrl::GetKeyItems() const
{
    return UiCall([&] { return keys_; });
}

Text KeyboardCtrl::GetKeyboardImage() const
{
    return UiCall([&] { return keyboardImage_.File(); });
}

int KeyboardCtrl::GetPictureWidth() const
{
    return UiCall([&] { return width_; });
}

int KeyboardCtrl::GetPictureHeight() const
{
    return UiCall([&] { return height_; });
}

int KeyboardCtrl::GetLightMode() const
{
    return UiCall([&] { return lightMode_; });
}

MColor KeyboardCtrl::GetLightColor() const
{
    return UiCall([&] { return lightColor_; });
}

void KeyboardCtrl::Paint(QPainter& painter)
{
    PaintBackground(painter);
    if (!keyboardImage_.IsNull())
        keyboardImage_.Draw(painter, GetWidget()->rect(), 0);
    else
        PaintKeys(painter);
}

void KeyboardCtrl::PaintKeys(QPainter& painter) const
{
    const QRect area = GetWidget()->rect();
    if (width_ <= 0 || height_ <= 0 || area.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kPanel);
    painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    // One scale for both axes keeps the caps square; the board is centred.
    const double scale = std::min(area.width() / double(width_), area.height() / double(height_));
    const QPointF origin((area.width() - width_ * scale) / 2, (area.height() - height_ * scale) / 2);
    QFont font = theme::Font(std::clamp(int(scale * 11), 7, 13));
    painter.setFont(font);
    for (const KeyItem& key : keys_) {
        const MRect& r = key.rect;
        if (r.IsEmpty())
            continue;
        const QRectF cap(origin.x() + r.left * scale, origin.y() + r.top * scale, r.Width() * scale,
                         r.Height() * scale);
        painter.setPen(QPen(theme::kBorder, 1));
        painter.setBrush(theme::kSurface);
        painter.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(theme::kText);
        painter.drawText(cap.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(ToQString(key.name), Qt::ElideRight, int(cap.width()) - 6));
    }
}
