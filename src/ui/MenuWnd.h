#pragma once

#include "ui/PopupListWnd.h"

#include <vector>

// A popup menu (window title "Menu Window"). Picking an entry posts the
// message id given at construction to the owner, with the entry's command as
// wParam and 0 as lParam. The caller keeps the menu object for as long as it
// may be open; the owner outlives it.
class MenuWnd : public PopupListWnd {
public:
    MenuWnd(MWindow* owner, uint32_t messageId);

    void AddItem(const Text& text, int command);
    void ClearItems();
    int GetItemCount() const;
    int GetItemCommand(int index) const;
    Text GetItemText(int index) const;

protected:
    MWindow* Owner() const override { return owner_; }
    void OnChoose(int index) override;

private:
    MWindow* owner_;
    uint32_t messageId_;
    std::vector<Text> texts_;
    std::vector<int> commands_;
};
