#pragma once

#include "ui/Types.h"

#include <QColor>
#include <QFont>

// How a control draws its text: pixel size, horizontal and vertical
// alignment, colour and weight. Defaults: theme font, left, vertically centred,
// light grey.
class MControlFont {
public:
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignCenter = 1;
    static constexpr int kAlignRight = 2;
    static constexpr int kVAlignTop = 0;
    static constexpr int kVAlignCenter = 1;
    static constexpr int kVAlignBottom = 2;

    virtual ~MControlFont() = default;

    void SetFontSize(int pixels);
    void SetAlignment(int align);
    void SetVAlignment(int align);
    void SetTextColor(MColor color);
    void SetBold(bool bold);

    int GetFontSize() const { return fontSize_; }
    int GetAlignment() const { return align_; }
    int GetVAlignment() const { return vAlign_; }

protected:
    // A control class's own defaults, set before the control is shown.
    void SetDefaultAlignment(int align, int vAlign)
    {
        align_ = align;
        vAlign_ = vAlign;
    }
    QFont TextFont() const;
    // Qt alignment flags of the settings above.
    int TextFlags() const;
    QColor TextColor() const { return color_; }
    // Repaints after a change; the control supplies it.
    virtual void FontChanged() = 0;

private:
    int fontSize_ = 13;
    int align_ = kAlignLeft;
    int vAlign_ = kVAlignCenter;
    QColor color_{0xd8, 0xdb, 0xe2};
    bool bold_ = false;
};
