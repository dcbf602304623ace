/*
 * pos_ always stays clamped to [min_, max_]. A press or drag moves it to the mouse's x and only
 * repaints; the release commits the value through PerformSlide, which notifies kNotifyClick with
 * the position. SetPos and SetRange change the value without any notification. The track runs
 * between kThumbRadius + 1 pixels from each edge, so the thumb always fits.
 */
#include "ui/MSlider.h"

#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kThumbRadius = 7;

} // namespace

void MSlider::SetRange(int minimum, int maximum)
{
    UiCall([&] {
        // The arguments may come in either order: SetRange(100, 0) gives 0..100, and the current
        // position is clamped again to fit.
        min_ = std::min(minimum, maximum);
        max_ = std::max(minimum, maximum);
        pos_ = std::clamp(pos_, min_, max_);
        Repaint();
    });
}

int MSlider::GetRangeMin() const
{
    return UiCall([&] { return min_; });
}

int MSlider::GetRangeMax() const
{
    return UiCall([&] { return max_; });
}

void MSlider::SetPos(int pos)
{
    UiCall([&] {
        pos_ = std::clamp(pos, min_, max_);
        Repaint();
    });
}

int MSlider::GetPos() const
{
    return UiCall([&] { return pos_; });
}

void MSlider::PerformSlide(int pos)
{
    UiCall([&] {
        // When the control cannot be used, nothing changes and nothing is reported.
        if (!CanInteract())
            return;
        pos_ = std::clamp(pos, min_, max_);
        Repaint();
        Notify(kNotifyClick, static_cast<WParam>(pos_));
    });
}

double MSlider::TrackLeft() const
{
    return kThumbRadius + 1;
}

double MSlider::TrackRight() const
{
    return GetWidget()->width() - kThumbRadius - 1;
}

int MSlider::PosAt(int x) const
{
    const double span = TrackRight() - TrackLeft();
    // A track too narrow to span, or an empty range, always gives the minimum.
    if (span <= 0 || max_ == min_)
        return min_;
    const double fraction = std::clamp((x - TrackLeft()) / span, 0.0, 1.0);
    // For a width of 116, the track runs from 8 to 108 (span 100); x = 58 gives a fraction of 0.5,
    // which is 5 for a range of 0..10; lround rounds to the nearest value.
    return min_ + static_cast<int>(std::lround(fraction * (max_ - min_)));
}

void MSlider::OnMousePress(QPoint pos, bool right)
{
    if (right)
        return;
    dragging_ = true;
    pos_ = PosAt(pos.x());
    Repaint();
}

void MSlider::OnMouseMove(QPoint pos, bool leftDown)
{
    if (!dragging_ || !leftDown)
        return;
    pos_ = PosAt(pos.x());
    Repaint();
}

void MSlider::OnMouseRelease(QPoint pos, bool right, bool)
{
    if (right || !dragging_)
        return;
    dragging_ = false;
    // The position is committed through PerformSlide, so a whole drag reports once, on release,
    // and only when the control can be used.
    PerformSlide(PosAt(pos.x()));
}

void MSlider::Paint(QPainter& painter)
{
    PaintBackground(painter);
    const QRect area = GetWidget()->rect();
    const theme::State state = CurrentState();
    const bool disabled = state == theme::kDisabled;
    const double y = area.height() / 2.0;
    const double left = TrackLeft();
    const double right = TrackRight();
    // This is the inverse of PosAt; an empty range puts the thumb at the left end.
    const double fraction = max_ == min_ ? 0.0 : double(pos_ - min_) / double(max_ - min_);
    const double x = left + fraction * (right - left);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a skin image, the slider draws a 4 px track, filled in the accent colour up to the
    // thumb.
    if (Image().IsNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kSurface);
        painter.drawRoundedRect(QRectF(left, y - 2, right - left, 4), 2, 2);
        painter.setBrush(disabled ? theme::kBorder : theme::kAccent);
        painter.drawRoundedRect(QRectF(left, y - 2, x - left, 4), 2, 2);
    } else {
        Image().Draw(painter, area, 0);
    }
    // The thumb grows by 1 px while it is hovered or dragged.
    const double radius = state == theme::kHover || dragging_ ? kThumbRadius : kThumbRadius - 1;
    painter.setPen(QPen(disabled ? theme::kBorder : theme::kAccent, 2));
    painter.setBrush(disabled ? theme::kSurface : theme::kText);
    painter.drawEllipse(QPointF(x, y), radius - 1, radius - 1);
}
