#pragma once

#include "ui/MControl.h"

#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

// The picker of key functions under the key page's keyboard picture: a row
// of group tabs and, below it, the functions of the open group as chips.
// Clicking a tab only opens that group; clicking a chip picks its function
// and reports notification 2 with the function's value as wParam and the
// picked Item as lParam (PickedItem), valid during the notification. The marked (checked)
// item is the function of the key the page has selected; its group opens
// when it is marked. Colours follow the background colour.
class KeyFuncControl : public MControl {
public:
    static constexpr const char16_t* kClassName = u"KeyFuncControl";
    Text GetClass() const override { return kClassName; }

    struct Item {
        int32_t kind = 0;
        int32_t value = 0;
        int32_t value2 = 0;
        int32_t value3 = 0;
        Text label;
        bool operator==(const Item&) const = default;
    };
    struct Group {
        Text title;
        std::vector<Item> items;
    };

    KeyFuncControl();

    // The item a pick notification carries (null for an lParam of 0).
    static const Item* PickedItem(LParam lParam) { return reinterpret_cast<const Item*>(lParam); }

    // Replaces the catalogue; the mark stays on the item with the same values.
    void InitItemInfo(std::vector<Group> groups);
    std::vector<Group> GetGroups() const;
    // The label of every item with the function value.
    void SetItemDesc(int32_t value, const Text& label);
    // Marks the item with these values and opens its group; (0, 0, 0) or
    // values of no item clear the mark.
    void SetItemCheckByItemData(int32_t value, int32_t value2, int32_t value3);
    // The marked item, if any.
    std::optional<Item> GetCheckedItem() const;
    // The item the user picked last: true and its fields, or false when none
    // was picked since the catalogue was set.
    bool GetCurItemData(int32_t& kind, int32_t& value, int32_t& value2, int32_t& value3, Text& label) const;

    int GetGroupCount() const;
    int GetCurGroup() const;
    // Opens a group as a click on its tab does (no notification).
    void SetCurGroup(int group);
    // Picks the item with these values as a click on its chip does (its group
    // opens first); false when there is none or the picker cannot be used.
    bool PerformPick(int32_t value, int32_t value2 = 0, int32_t value3 = 0);

protected:
    void Paint(QPainter& painter) override;
    void OnMouseMove(QPoint pos, bool pressed) override;
    void OnMouseLeave() override;
    void OnMouseRelease(QPoint pos, bool right, bool inside) override;
    void OnResized() override { Repaint(); }

private:
    struct Place {
        int group;
        int item;
    };
    int TabFontPixels() const;
    int TabsLeft() const;
    static int TabPadding(int pixels);
    std::vector<QRect> TabRects() const;
    std::vector<QRect> ChipRects(int group) const;
    std::optional<Place> Find(int32_t value, int32_t value2, int32_t value3) const;
    void Pick(Place place);
    bool LightBackground() const;

    std::vector<Group> groups_;
    int curGroup_ = 0;
    std::optional<Place> checked_;
    std::optional<Item> picked_;
    int hoverTab_ = -1;
    int hoverChip_ = -1;
};
