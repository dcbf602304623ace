#pragma once

#include "ui/MButton.h"

// A button for an update: a push button that shows a mark while an update is
// available (upgrade status 1).
class UpgradeButton : public MButton {
public:
    static constexpr const char16_t* kClassName = u"UpgradeButton";
    Text GetClass() const override { return kClassName; }

    void SetUpgradeStatus(int status);
    int GetUpgradeStatus() const;

protected:
    void Paint(QPainter& painter) override;

private:
    int status_ = 0;
};
