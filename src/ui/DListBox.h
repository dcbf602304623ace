#pragma once

#include "ui/MControl.h"
#include "ui/SkinImage.h"
#include "ui/TextItemList.h"

#include <memory>

class InPlaceEditor;
class QLineEdit;

// A list of texts with item data and an optional icon before each entry.
// A left click on an entry selects it, reporting notification 1 (when the
// selection changed) and then 2; a right click selects the entry under the
// mouse the same way and then reports 5 (x, y in the list). In-place editing
// (ShowEdit) puts a field over the selected entry; Return or losing the focus
// keeps the typed text, Escape keeps the old one, and either way notification
// 29 reports the end with the entry's index as wParam.
class DListBox : public MControl {
public:
    static constexpr const char16_t* kClassName = u"DListBox";
    Text GetClass() const override { return kClassName; }

    DListBox();
    ~DListBox() override;

    // Inserts at position (-1 or past the end: appends); returns the index.
    int AddString(const Text& text, int64_t data = 0, int position = -1);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const;
    Text GetItemText(int index) const;
    // Every entry's text, in list order.
    std::vector<Text> GetItemTexts() const;
    int64_t GetItemData(int index) const;
    bool ModifyItemString(int index, const Text& text);
    // -1 (or any index outside the list) clears the selection.
    void SetCurSel(int index);
    int GetCurSel() const;
    // Data of the selected entry; 0 without a selection.
    int64_t GetCurData() const;

    void SetItemIcon(const Text& file);
    // Image drawn at the right of the selected entry, hinting it can be renamed.
    void SetEditImage(const Text& file);
    void SetItemHeight(int height);

    // Starts in-place editing of the selected entry; false without one.
    bool ShowEdit();
    void EndEdit(bool keepText);
    bool IsEditing() const;
    QLineEdit* GetEditor() const;

    // A left click on the entry at index, as the mouse gives it.
    void PerformClickItem(int index);
    void PerformRightClick(int x, int y) override;

protected:
    void OnAttached() override;
    void Paint(QPainter& painter) override;
    void OnMouseRelease(QPoint pos, bool right, bool inside) override;
    void OnWheel(int delta) override;
    void OnMouseMove(QPoint pos, bool leftDown) override;
    void OnMouseLeave() override { hover_ = -1; }

private:
    int ItemAt(QPoint pos) const;
    QRect RowRect(int index) const;
    void Select(int index);
    void EnsureVisible(int index);
    int VisibleRows() const;

    TextItemList items_;
    int hover_ = -1;
    int top_ = 0;
    int rowHeight_ = 34;
    SkinImage icon_;
    SkinImage editImage_;
    bool Editing() const;

    std::unique_ptr<InPlaceEditor> editor_;
};
