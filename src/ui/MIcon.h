#pragma once

#include "ui/MControl.h"

#include <QIcon>

// An application's icon: a name of the desktop's icon theme or an absolute
// path to an image, drawn centred in the control's square; a generic program
// icon when neither gives one.
class MIcon : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MIcon";
    Text GetClass() const override { return kClassName; }
    bool TakesMouse() const override { return false; }

    void SetIcon(const Text& nameOrPath);
    bool HasIcon() const;

protected:
    void Paint(QPainter& painter) override;

private:
    QIcon icon_;
};
