#pragma once

#include "ui/MWindow.h"

#include <vector>

// A popup window listing texts, one of which the user picks; it closes when
// an entry is picked, on a click elsewhere and on WM_CLOSE. Menus and the
// open list of a combo box are made of it.
class PopupListWnd : public MWindow {
public:
    explicit PopupListWnd(Text title);

    // Opens the list at (x, y) in screen coordinates, at least minWidth wide.
    void Popup(int x, int y, int minWidth = 0);
    void Close();
    // Picks entry index as the mouse does: the list closes, then OnChoose runs.
    void PerformChoose(int index);

protected:
    void SetEntries(std::vector<Text> entries);
    size_t EntryCount() const { return entries_.size(); }
    // The owner to open above; null for none.
    virtual MWindow* Owner() const = 0;
    virtual void OnChoose(int index) = 0;

    int ExtraWindowFlags() const override;
    void OnPaint(QPainter& painter) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseRelease(int x, int y, bool right) override;

private:
    int EntryAt(int y) const;

    Text title_;
    std::vector<Text> entries_;
    int hover_ = -1;
};
