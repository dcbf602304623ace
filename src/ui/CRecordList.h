#pragma once

#include "ui/MControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class InPlaceEditor;
class QLineEdit;

// One step of a macro as the record list shows it.
struct RecordItem {
    Text text;         // the key's label
    int32_t type = 0;  // 2 pressed, 3 released, other types as they came
    int32_t value = 0; // virtual-key code
    int32_t delay = 0; // pause after the step, milliseconds
    bool operator==(const RecordItem&) const = default;
};

// The steps of a macro in three columns: the key's label, an arrow for
// pressed (down) or released (up) with the action's name, and the pause.
// A left click selects a step (notifications 1 when the selection changed,
// then 2). A click on the pause of the selected step, or ShowEdit, puts a
// digits-only field over the pause; Return or losing the focus keeps the
// typed number, Escape the old one, and either way notification 29 reports
// the end with the step's index as wParam.
class CRecordList : public MControl {
public:
    static constexpr const char16_t* kClassName = u"CRecordList";
    Text GetClass() const override { return kClassName; }

    // Digits the pause field takes (31000 is the longest recorded pause).
    static constexpr int kDelayDigits = 5;

    CRecordList();
    ~CRecordList() override;

    // Appends a step and scrolls to it; returns its index.
    int AddString(const Text& text, int32_t type, int32_t value, int32_t delay);
    void DeleteAllItems();
    // Sets the pause of the last step; false for an empty list.
    bool UpdateDelayTime(int32_t delay);
    // Exchanges two steps; the selection stays on its position.
    bool SwapItem(int a, int b);
    // Removes a step; the selection stays on its position when a step moved
    // up into it, and is cleared when there is none.
    bool DeleteItem(int index);
    int GetItemCount() const;
    RecordItem GetItem(int index) const;
    // Every step in list order.
    std::vector<RecordItem> GetRecordItems() const;
    // -1 (or any index outside the list) clears the selection.
    void SetCurSel(int index);
    int GetCurSel() const;

    // Names of the actions in the second column, in the interface language.
    void SetTypeTexts(const Text& pressed, const Text& released);

    // Starts editing the pause of the selected step; false without one.
    bool ShowEdit();
    void EndEdit(bool keepText);
    bool IsEditing() const;
    QLineEdit* GetEditor() const;

    // A left click on a step's row (not on its pause), as the mouse gives it.
    void PerformClickItem(int index);

protected:
    void OnAttached() override;
    void Paint(QPainter& painter) override;
    void OnMouseRelease(QPoint pos, bool right, bool inside) override;
    void OnWheel(int delta) override;
    void OnMouseMove(QPoint pos, bool leftDown) override;
    void OnMouseLeave() override { hover_ = -1; Repaint(); }
    void OnResized() override;

private:
    bool IsValid(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }
    int ItemAt(QPoint pos) const;
    QRect RowRect(int index) const;
    QRect DelayRect(int index) const;
    int VisibleRows() const;
    void EnsureVisible(int index);
    void ClampTop();
    void Select(int index, bool notify);

    std::vector<RecordItem> items_;
    int selected_ = -1;
    int hover_ = -1;
    int top_ = 0;
    Text pressedText_;
    Text releasedText_;
    bool Editing() const;

    std::unique_ptr<InPlaceEditor> editor_;
};
