#pragma once

#include "base/Text.h"

#include <QImage>

class QPainter;
class QRect;
class QRectF;

// A skin image whose states lie side by side in one PNG file. A file that is
// missing or unreadable leaves the image empty, and its control draws its
// flat fallback instead.
class SkinImage {
public:
    // Loads file (a name inside the skin folder) holding states states.
    void Load(const Text& file, int states);
    void Clear();

    bool IsNull() const { return image_.isNull(); }
    const Text& File() const { return file_; }
    int States() const { return states_; }

    // Draws state (clamped to the states present), scaled into target.
    void Draw(QPainter& painter, const QRectF& target, int state) const;
    // Draws the first state with corners and edges of margin pixels kept at
    // their size and the middle stretched, for backgrounds of any size.
    void DrawFramed(QPainter& painter, const QRect& target, int margin) const;

private:
    Text file_;
    int states_ = 1;
    QImage image_;
};
