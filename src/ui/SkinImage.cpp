/*
 * Holds a shared cache entry for one skin file and draws one horizontal slice of it: each state is
 * the image width divided by states wide. Load only looks up the entry, and Decoded, reached from
 * the drawing calls and IsNull, makes the entry decode.
 */
#include "ui/SkinImage.h"

#include "ui/Manager.h"
#include "ui/QtText.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

void SkinImage::Load(const Text& file, int states)
{
    file_ = file;
    // At least one state is kept, so the divisions by states_ below never divide by zero.
    states_ = std::max(states, 1);
    entry_.reset();
    if (file.empty())
        return;
    entry_ = Manager::Instance().Images().Find(ToQString(Manager::Instance().SkinPath(file)));
}

void SkinImage::Clear()
{
    file_.clear();
    states_ = 1;
    entry_.reset();
}

const QImage* SkinImage::Decoded() const
{
    if (!entry_)
        return nullptr;
    const QImage& image = entry_->Image();
    // An image narrower than its number of states would give states zero pixels wide, so it counts
    // as null.
    if (image.isNull() || image.width() < states_)
        return nullptr;
    return &image;
}

bool SkinImage::IsNull() const
{
    return Decoded() == nullptr;
}

QSize SkinImage::FileSize() const
{
    return entry_ ? entry_->Size() : QSize();
}

void SkinImage::Draw(QPainter& painter, const QRectF& target, int state) const
{
    const QImage* image = Decoded();
    if (!image)
        return;
    // Example: a file 300 px wide with 3 states gives slices 100 px wide, and state 5 is clamped
    // to 2 and drawn from x = 200.
    const int width = image->width() / states_;
    const int index = std::clamp(state, 0, states_ - 1);
    const QRectF source(index * width, 0, width, image->height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, *image, source);
    painter.restore();
}

void SkinImage::DrawFramed(QPainter& painter, const QRect& target, int margin) const
{
    const QImage* image = Decoded();
    if (!image)
        return;
    const int width = image->width() / states_;
    const QPixmap first = QPixmap::fromImage(image->copy(0, 0, width, image->height()));
    // The margin is capped at half the state's width and height so that opposite borders never
    // overlap. For example, a margin of 10 on a 12 x 40 state gives 6.
    const int m = std::min({margin, width / 2, image->height() / 2});
    qDrawBorderPixmap(&painter, target, QMargins(m, m, m, m), first);
}
