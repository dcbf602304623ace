#pragma once

#include "ui/PopupListWnd.h"

class MComboBox;

// The open list of a combo box (window title "ComboWnd"); picking an entry
// selects it in the box.
class ComboWnd : public PopupListWnd {
public:
    explicit ComboWnd(MComboBox& box);

    void Open(std::vector<Text> entries, int x, int y, int width);

protected:
    MWindow* Owner() const override;
    void OnChoose(int index) override;

private:
    MComboBox& box_;
};
