/*
 * SetIcon turns a name into a QIcon: a name starting with '/' is loaded as a file, any other
 * non-empty name is looked up in the desktop theme, and an empty or failed result falls back to a
 * generic executable icon. Paint draws it in the largest centred square.
 */
#include "ui/MIcon.h"

#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

void MIcon::SetIcon(const Text& nameOrPath)
{
    UiCall([&] {
        const QString name = ToQString(nameOrPath);
        QIcon icon;
        if (name.startsWith(u'/'))
            icon = QIcon(name);
        else if (!name.isEmpty())
            icon = QIcon::fromTheme(name);
        if (icon.isNull())
            icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
        icon_ = icon;
        Repaint();
    });
}

bool MIcon::HasIcon() const
{
    return UiCall([&] { return !icon_.isNull(); });
}

void MIcon::Paint(QPainter& painter)
{
    PaintBackground(painter);
    if (icon_.isNull())
        return;
    const QRect area = GetWidget()->rect();
    const int side = std::min(area.width(), area.height());
    // The square uses the shorter side; for a 40×30 area the side is 30, offset 5 px from the left
    // and 0 px from the top.
    const QRect square(area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2, side, side);
    icon_.paint(&painter, square);
}
