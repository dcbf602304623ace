#pragma once

#include "ui/MControl.h"
#include "ui/SkinImage.h"

#include <vector>

// What a tab holds (GetItemInfo).
struct MTabItemInfo {
    int id = -1;
    Text text;
    Text icon;
    MRect rect; // in the tab control's own coordinates
    bool visible = false;
};

// A bar of tabs, each with an item id, a text, an icon and the page it
// shows. The bar stacks its visible tabs from its top left corner (downwards
// when taller than wide, else rightwards); a tab given its own area with
// SetItemRect keeps it. A click on a tab selects it (its page shows, the other
// tabs' pages hide) and reports notification 2 with the tab's index as wParam.
class MTabCtrl : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MTabCtrl";
    Text GetClass() const override { return kClassName; }

    // Appends a tab; returns its index.
    int InsertItem(int itemId, const Text& text, const Text& icon, MControl* page);
    int GetItemCount() const;
    // The item id of the tab at index, -1 for none.
    int GetItemID(int index) const;
    bool GetItemInfo(int index, MTabItemInfo& info) const;
    void SetItemText(int index, const Text& text);
    void SetItemVisible(int index, bool visible);
    void SetItemRect(int index, const MRect& rect);
    void SetSelectItem(int index);
    int GetSelectItem() const;

    // Size of a tab cell.
    void SetTabCtrlWidth(int width);
    void SetTabCtrlHeight(int height);
    // Space before the first tab: left / top; the second values are kept for callers.
    void SetLeftRightPading(int left, int right);
    void SetTopBottomPading(int top, int bottom);
    // Cell width and height (normal, selected); the third value is kept for callers.
    void SetItemWidth(int normal, int selected, int flag);
    void SetItemHeight(int normal, int selected, int flag);

    // A click on the tab at index, as the mouse gives it.
    void PerformClickItem(int index);

protected:
    void Paint(QPainter& painter) override;
    void OnResized() override { Layout(); }
    void OnMouseMove(QPoint pos, bool leftDown) override;
    void OnMouseLeave() override { hover_ = -1; }
    void OnMouseRelease(QPoint pos, bool right, bool inside) override;

private:
    struct Item {
        int id = -1;
        Text text;
        SkinImage icon;
        MControl* page = nullptr;
        bool visible = true;
        bool fixedRect = false;
        MRect rect;
    };

    void Layout();
    int ItemAt(QPoint pos) const;
    void ShowPages();

    std::vector<Item> items_;
    int selected_ = -1;
    int hover_ = -1;
    int cellWidth_ = 60;
    int cellHeight_ = 60;
    int padLeft_ = 0;
    int padTop_ = 0;
};
