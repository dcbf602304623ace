/*
 * Builds the parts of the fallback look that need code: the interface font, a painted button face
 * per control state, and a text glyph chosen for an image button from its file name. Only the
 * glyph table lasts between calls, and it is built once.
 */
#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <utility>

namespace theme {

QFont Font(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    // Sizes below 6 pixels are raised to 6, so Font(3) and Font(6) give the same font.
    font.setPixelSize(std::max(pixelSize, 6));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void PaintButtonFace(QPainter& painter, const QRectF& rect, State state)
{
    QColor fill = kSurface;
    QColor border = kBorder;
    switch (state) {
    case kNormal:
        break;
    case kHover:
        fill = kSurfaceHover;
        border = kAccent;
        break;
    case kPressed:
        fill = kAccentPressed;
        border = kAccent;
        break;
    case kDisabled:
        fill = kPanel;
        border = kSurface;
        break;
    }
    // The painter's pen, brush and hints are saved and restored, so the caller's painter comes
    // back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The half-pixel inset keeps the 1-pixel border inside rect instead of straddling its edges.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.restore();
}

Text GlyphForImage(const Text& imageFile)
{
    // Longer words first, so that "website" is not read as "min" or "del".
    static const std::array<std::pair<TextView, TextView>, 11> glyphs{{
        {u"website", u"\u25CE"},
        {u"import", u"\u2913"},
        {u"export", u"\u2912"},
        {u"close", u"\u2715"},
        {u"reset", u"\u21BA"},
        {u"edit", u"\u270E"},
        {u"down", u"\u25BC"},
        {u"time", u"\u25F7"},
        {u"min", u"\u2014"},
        {u"add", u"+"},
        {u"del", u"\u2212"},
    }};
    Text name = imageFile;
    // Only ASCII capitals are folded to lower case; for example "BtnClose.png" becomes
    // "btnclose.png" and matches "close".
    std::transform(name.begin(), name.end(), name.begin(), [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    });
    // The first table word found anywhere in the name wins, so table order decides for a name that
    // holds several words.
    for (const auto& [word, glyph] : glyphs) {
        if (name.find(word) != Text::npos)
            return Text(glyph);
    }
    // "_up" is tried only after every table word, so "scroll_up_add" gets the add glyph.
    if (name.find(u"_up") != Text::npos)
        return u"\u25B2";
    return {};
}

} // namespace theme
