#pragma once

#include "base/Text.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

// The dark look the controls fall back to where no skin image exists: a dark
// background, light grey text and one accent colour.
namespace theme {

// Visual state of a control, in the order skin images lay their states out.
enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

inline const QColor kBackground{0x1b, 0x1d, 0x23};
inline const QColor kPanel{0x22, 0x25, 0x2d};
inline const QColor kSurface{0x2a, 0x2e, 0x38};
inline const QColor kSurfaceHover{0x34, 0x39, 0x46};
inline const QColor kField{0x14, 0x16, 0x1b};
inline const QColor kBorder{0x3a, 0x3f, 0x4b};
inline const QColor kText{0xd8, 0xdb, 0xe2};
inline const QColor kTextDim{0x8a, 0x8f, 0x9c};
inline const QColor kTextDisabled{0x5a, 0x5f, 0x6b};
inline const QColor kAccent{0x00, 0xb4, 0xff};
inline const QColor kAccentPressed{0x00, 0x8c, 0xc8};

inline constexpr int kDefaultFontPixels = 13;

// The interface font (Latin and Chinese faces) at a pixel size.
QFont Font(int pixelSize = kDefaultFontPixels);

// A rounded button face for a state.
void PaintButtonFace(QPainter& painter, const QRectF& rect, State state);

// A glyph that stands for an image button's function, chosen from words in
// its image file name ("close", "min", "add", ...); empty when none fits.
Text GlyphForImage(const Text& imageFile);

} // namespace theme
