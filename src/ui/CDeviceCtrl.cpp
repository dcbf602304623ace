/*
 * Keeps the keyboard cards in devices_ and draws them stacked from the top. Mouse handlers turn a
 * position into a card index with CardAt and track hover. PerformChoose is the single path that
 * changes chosen_ and sends the selection notification. ReportedIndex decides which card is shown
 * as active and whose type GetCurDeviceType returns. Public accessors and mutators run their work
 * through UiCall.
 */
#include "ui/CDeviceCtrl.h"

#include "ui/QtText.h"
#include "ui/Theme.h"
#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// Card i starts at y = i * (56 + 10). For example, card 2 spans y 132 to 187.
constexpr int kCardHeight = 56;
constexpr int kCardGap = 10;

} // namespace

void CDeviceCtrl::AddDevice(const Text& name, int32_t vendorId, int32_t productId, int32_t deviceType, bool connected)
{
    UiCall([&] {
        devices_.push_back(Device{name, vendorId, productId, deviceType, connected});
        Repaint();
    });
}

void CDeviceCtrl::SetDeviceState(int32_t vendorId, int32_t productId, int state)
{
    UiCall([&] {
        for (Device& device : devices_) {
            // Every card with a matching vendor and product id changes, so duplicate entries stay
            // in step.
            if (device.vendorId == vendorId && device.productId == productId)
                device.connected = state != 0;
        }
        Repaint();
    });
}

int CDeviceCtrl::ReportedIndex() const
{
    // A chosen card that is no longer attached falls back to the first attached card. For example,
    // with chosen_ = 2 detached and cards 0 and 1 attached, the result is 0.
    if (chosen_ >= 0 && chosen_ < static_cast<int>(devices_.size()) && devices_[chosen_].connected)
        return chosen_;
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (devices_[i].connected)
            return static_cast<int>(i);
    }
    return -1;
}

int32_t CDeviceCtrl::GetCurDeviceType() const
{
    return UiCall([&] {
        const int index = ReportedIndex();
        // When no card is attached, 0 stands for the device type.
        return index < 0 ? 0 : devices_[index].deviceType;
    });
}

std::vector<CDeviceCtrl::Device> CDeviceCtrl::GetDevices() const
{
    return UiCall([&] { return devices_; });
}

int CDeviceCtrl::GetChosenIndex() const
{
    return UiCall([&] { return chosen_; });
}

void CDeviceCtrl::PerformChoose(int index)
{
    const bool chosen = UiCall([&] {
        // Out-of-range indexes and detached cards are rejected, and nothing changes or is
        // notified.
        if (!CanInteract() || index < 0 || index >= static_cast<int>(devices_.size()) || !devices_[index].connected)
            return false;
        chosen_ = index;
        Repaint();
        return true;
    });
    // The notification is sent after the UI-side work has finished.
    if (chosen)
        Notify(kNotifySelChange, static_cast<WParam>(index));
}

QRect CDeviceCtrl::CardRect(int index) const
{
    const int width = GetWidget()->width();
    return QRect(0, index * (kCardHeight + kCardGap), width, kCardHeight);
}

int CDeviceCtrl::CardAt(QPoint pos) const
{
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (CardRect(static_cast<int>(i)).contains(pos))
            return static_cast<int>(i);
    }
    return -1;
}

void CDeviceCtrl::OnMouseRelease(QPoint pos, bool right, bool inside)
{
    if (right || !inside)
        return;
    const int index = CardAt(pos);
    if (index >= 0)
        PerformChoose(index);
}

void CDeviceCtrl::OnMouseMove(QPoint pos, bool)
{
    const int index = CardAt(pos);
    // Repaints only when the pointer crosses into another card or off all cards, not on every
    // move.
    if (index != hover_) {
        hover_ = index;
        Repaint();
    }
}

void CDeviceCtrl::OnMouseLeave()
{
    hover_ = -1;
    Repaint();
}

void CDeviceCtrl::Paint(QPainter& painter)
{
    PaintBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const int reported = ReportedIndex();
    for (size_t i = 0; i < devices_.size(); ++i) {
        const Device& device = devices_[i];
        const int index = static_cast<int>(i);
        const QRect card = CardRect(index);
        // Cards only move down as the index grows, so once one starts below the widget, none of
        // the later cards can show.
        if (card.top() >= GetWidget()->height())
            break;
        const bool active = index == reported;
        // Detached cards get no hover highlight, matching PerformChoose's refusal to choose them.
        const bool hovered = index == hover_ && device.connected;

        painter.setPen(QPen(active ? theme::kAccent : theme::kBorder, 1));
        painter.setBrush(hovered ? theme::kSurfaceHover : theme::kSurface);
        painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

        const QRect mark(card.left() + 14, card.top() + (card.height() - 28) / 2, 28, 28);
        if (!Image().IsNull()) {
            // Image states in order: 0 for absent, 1 for attached, 2 for hovered and 3 for active.
            // The active state wins over hover.
            const int state = active ? 3 : hovered ? 2 : device.connected ? 1 : 0;
            Image().Draw(painter, mark, state);
        } else {
            // A keyboard outline, lit when attached.
            painter.setPen(QPen(device.connected ? theme::kAccent : theme::kTextDisabled, 2));
            painter.setBrush(Qt::NoBrush);
            const QRectF body = QRectF(mark).adjusted(1, 7, -1, -7);
            painter.drawRoundedRect(body, 3, 3);
            for (int k = 0; k < 3; ++k)
                painter.drawPoint(QPointF(body.left() + 6 + k * 7, body.center().y()));
        }

        painter.setFont(theme::Font(15));
        painter.setPen(device.connected ? theme::kText : theme::kTextDim);
        // The width stops 60 pixels short of the card's end, leaving room for the state dot drawn
        // 22 pixels from the right edge.
        const QRect nameArea(mark.right() + 14, card.top(), card.width() - mark.right() - 60, card.height());
        painter.drawText(nameArea, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(ToQString(device.name), Qt::ElideRight, nameArea.width()));

        // The attached state as a dot at the card's end.
        painter.setPen(Qt::NoPen);
        painter.setBrush(device.connected ? theme::kAccent : theme::kTextDisabled);
        painter.drawEllipse(QPointF(card.right() - 22, card.center().y()), 5, 5);
    }
}
