/*
 * Connects a popup list to its combo box: Open fills the list and shows it, and a chosen index
 * goes back through PerformChoose.
 */
#include "ui/ComboWnd.h"

#include "ui/MComboBox.h"
#include "ui/MDialog.h"

ComboWnd::ComboWnd(MComboBox& box) : PopupListWnd(u"ComboWnd"), box_(box) {}

void ComboWnd::Open(std::vector<Text> entries, int x, int y, int width)
{
    SetEntries(std::move(entries));
    Popup(x, y, width);
}

MWindow* ComboWnd::Owner() const
{
    return box_.GetDialog();
}

void ComboWnd::OnChoose(int index)
{
    box_.PerformChoose(index);
}
