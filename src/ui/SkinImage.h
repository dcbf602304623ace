#pragma once

#include "base/Text.h"
#include "ui/SkinImageCache.h"

#include <memory>

class QPainter;
class QRect;
class QRectF;

// A skin image whose states lie side by side in one PNG file. The file is
// decoded when first drawn, once for every control that shows it. A file
// that is missing or unreadable leaves the image empty, and its control
// draws its flat fallback instead.
class SkinImage {
public:
    // Takes file (a name inside the skin folder) holding states states.
    void Load(const Text& file, int states);
    void Clear();

    // Decodes the file if it has not been yet.
    bool IsNull() const;
    const Text& File() const { return file_; }
    int States() const { return states_; }
    // The whole file's size, read from its header; empty without a file.
    QSize FileSize() const;

    // Draws state (clamped to the states present), scaled into target.
    void Draw(QPainter& painter, const QRectF& target, int state) const;
    // Draws the first state with corners and edges of margin pixels kept at
    // their size and the middle stretched, for backgrounds of any size.
    void DrawFramed(QPainter& painter, const QRect& target, int margin) const;

private:
    const QImage* Decoded() const;

    Text file_;
    int states_ = 1;
    std::shared_ptr<const SkinImageCache::Entry> entry_;
};
