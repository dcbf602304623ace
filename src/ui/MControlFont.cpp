/*
 * Each setter stores one text setting and then calls FontChanged so the control can show it;
 * TextFont and TextFlags turn the stored settings into the QFont and the Qt alignment flags that a
 * control paints its text with.
 */
#include "ui/MControlFont.h"

#include "ui/Theme.h"
#include "ui/UiCall.h"

void MControlFont::SetFontSize(int pixels)
{
    UiCall([&] {
        fontSize_ = pixels;
        FontChanged();
    });
}

void MControlFont::SetAlignment(int align)
{
    UiCall([&] {
        align_ = align;
        FontChanged();
    });
}

void MControlFont::SetVAlignment(int align)
{
    UiCall([&] {
        vAlign_ = align;
        FontChanged();
    });
}

void MControlFont::SetTextColor(MColor color)
{
    UiCall([&] {
        color_ = QColor::fromRgba(color);
        FontChanged();
    });
}

void MControlFont::SetBold(bool bold)
{
    UiCall([&] {
        bold_ = bold;
        FontChanged();
    });
}

QFont MControlFont::TextFont() const
{
    // The theme supplies the face for the stored pixel size (13 until set); only the weight is
    // added here.
    QFont font = theme::Font(fontSize_);
    font.setBold(bold_);
    return font;
}

int MControlFont::TextFlags() const
{
    // Values outside the known constants fall back: any align other than centre or right gives
    // left, and any vAlign other than top or bottom gives vertical centre. For example, align 1
    // with vAlign 2 gives AlignHCenter | AlignBottom.
    int flags = 0;
    switch (align_) {
    case kAlignCenter:
        flags |= Qt::AlignHCenter;
        break;
    case kAlignRight:
        flags |= Qt::AlignRight;
        break;
    default:
        flags |= Qt::AlignLeft;
        break;
    }
    switch (vAlign_) {
    case kVAlignTop:
        flags |= Qt::AlignTop;
        break;
    case kVAlignBottom:
        flags |= Qt::AlignBottom;
        break;
    default:
        flags |= Qt::AlignVCenter;
        break;
    }
    return flags;
}
