#include "ui/UpgradeButton.h"

#include "ui/Theme.h"
#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>

void UpgradeButton::SetUpgradeStatus(int status)
{
    UiCall([&] {
        status_ = status;
        Repaint();
    });
}

int UpgradeButton::GetUpgradeStatus() const
{
    return UiCall([&] { return status_; });
}

void UpgradeButton::Paint(QPainter& painter)
{
    MButton::Paint(painter);
    if (status_ == 0)
        return;
    // The mark: a warm dot at the top right corner, ringed so it stands out on
    // every button state.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = GetWidget()->rect();
    const QPointF centre(area.right() - 10, area.top() + 10);
    painter.setPen(QPen(theme::kBackground, 2));
    painter.setBrush(QColor(0xff, 0x5a, 0x4f));
    painter.drawEllipse(centre, 5, 5);
}
