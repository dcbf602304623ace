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
    states_ = std::max(states, 1);
    image_ = QImage();
    if (file.empty())
        return;
    QImage image(ToQString(Manager::Instance().SkinPath(file)));
    if (image.isNull() || image.width() < states_)
        return;
    image_ = std::move(image);
}

void SkinImage::Clear()
{
    file_.clear();
    states_ = 1;
    image_ = QImage();
}

void SkinImage::Draw(QPainter& painter, const QRectF& target, int state) const
{
    if (image_.isNull())
        return;
    const int width = image_.width() / states_;
    const int index = std::clamp(state, 0, states_ - 1);
    const QRectF source(index * width, 0, width, image_.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_, source);
    painter.restore();
}

void SkinImage::DrawFramed(QPainter& painter, const QRect& target, int margin) const
{
    if (image_.isNull())
        return;
    const int width = image_.width() / states_;
    const QPixmap first = QPixmap::fromImage(image_.copy(0, 0, width, image_.height()));
    const int m = std::min({margin, width / 2, image_.height() / 2});
    qDrawBorderPixmap(&painter, target, QMargins(m, m, m, m), first);
}
