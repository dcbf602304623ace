#pragma once

#include "ui/MControl.h"

// A line of text (or several, with SetMultiLine). A single line that does not
// fit ends in an ellipsis rather than being cut.
class MText : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MText";
    Text GetClass() const override { return kClassName; }
    bool TakesMouse() const override { return false; }

    void SetMultiLine(bool multiLine);

protected:
    void Paint(QPainter& painter) override;

private:
    bool multiLine_ = false;
};
