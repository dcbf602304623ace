/*
 * Plays the frames of the skin image as an animation, or draws a spinning ring when no frames were
 * loaded. OnImageChanged decodes all frames and their delays up front. OnMTimer advances frame_ by
 * accumulated time while running_ is set. Paint draws the current frame or the ring. SetRunState
 * and the getters run their work through UiCall.
 */
#include "ui/CGifPicture.h"

#include "ui/Manager.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDefaultFrameDelay = 100;
// Degrees per millisecond: one turn a second.
constexpr double kSpinnerSpeed = 0.36;

} // namespace

void CGifPicture::OnImageChanged()
{
    // Resets all playback state first, so an image with no file leaves an empty frame list and the
    // spinner.
    frames_.clear();
    delays_.clear();
    frame_ = 0;
    frameElapsed_ = 0;
    if (Image().File().empty())
        return;
    QImageReader reader(ToQString(Manager::Instance().SkinPath(Image().File())));
    for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
        frames_.push_back(std::move(image));
        const int delay = reader.nextImageDelay();
        // Frames with no delay, or a negative one, play for 100 ms.
        delays_.push_back(delay > 0 ? delay : kDefaultFrameDelay);
        if (!reader.canRead())
            break;
    }
}

void CGifPicture::SetRunState(int run, int frame)
{
    UiCall([&] {
        running_ = run != 0;
        // The frame is clamped to the loaded range. For example, with 10 frames a request for 15
        // shows frame 9; with no frames it is always 0.
        frame_ = frames_.empty() ? 0 : std::clamp(frame, 0, static_cast<int>(frames_.size()) - 1);
        frameElapsed_ = 0;
        Repaint();
    });
}

bool CGifPicture::IsRunning() const
{
    return UiCall([&] { return running_; });
}

int CGifPicture::GetFrameCount() const
{
    return UiCall([&] { return static_cast<int>(frames_.size()); });
}

int CGifPicture::GetCurrentFrame() const
{
    return UiCall([&] { return frame_; });
}

void CGifPicture::OnMTimer(int elapsedMs)
{
    if (!running_)
        return;
    if (frames_.empty()) {
        // For example, 50 ms of elapsed time turns the ring by 18 degrees, and the angle wraps at
        // 360.
        spinnerAngle_ = std::fmod(spinnerAngle_ + elapsedMs * kSpinnerSpeed, 360.0);
        Repaint();
        return;
    }
    frameElapsed_ += elapsedMs;
    const int before = frame_;
    // Several frames may pass in one tick. With 100 ms delays and 250 ms accumulated, two frames
    // advance and 50 ms carries over.
    while (frameElapsed_ >= delays_[frame_]) {
        frameElapsed_ -= delays_[frame_];
        frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
    }
    if (frame_ != before)
        Repaint();
}

void CGifPicture::Paint(QPainter& painter)
{
    PaintBackground(painter);
    const QRect area = GetWidget()->rect();
    if (!frames_.empty()) {
        const QImage& image = frames_[frame_];
        const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
        // The frame is scaled to fit while keeping its proportions, then centred in the widget.
        const QRect target(area.center().x() - size.width() / 2 + 1, area.center().y() - size.height() / 2 + 1,
                           size.width(), size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        return;
    }
    // The ring sits 14 pixels inside the smaller side. Widgets of about 32 pixels or less get no
    // ring at all.
    const double radius = std::min(area.width(), area.height()) / 2.0 - 14;
    if (radius <= 2)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(QPointF(area.center()) - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    painter.setPen(QPen(theme::kSurface, 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(theme::kAccent, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise.
    painter.drawArc(ring, static_cast<int>(-spinnerAngle_ * 16), 100 * 16);
}
