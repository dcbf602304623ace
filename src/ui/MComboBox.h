#pragma once

#include "ui/MControl.h"
#include "ui/TextItemList.h"

#include <memory>
#include <vector>

class ComboWnd;

// A drop-down list of texts, each with an item data value. A click opens the
// list; picking an entry selects it and reports notification 1 (when the
// selection changed) and then 2, both with the index as wParam. The box
// shows the selected entry's text. Its skin image has 4 states.
class MComboBox : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MComboBox";
    Text GetClass() const override { return kClassName; }

    MComboBox();
    ~MComboBox() override;

    // Appends an entry; returns its index.
    int AddString(const Text& text, int64_t data = 0);
    void DeleteAllItems();
    int GetItemCount() const;
    Text GetItemText(int index) const;
    int64_t GetItemData(int index) const;
    // -1 (or any index outside the list) clears the selection.
    void SetCurSel(int index);
    int GetCurSel() const;
    // Data of the selected entry; 0 without a selection.
    int64_t GetCurData() const;
    // Selects the first entry with that data; false (selection unchanged) when none has it.
    bool SelectData(int64_t data);

    // Opens the list, as a click on the box does.
    void PerformClick() override;
    // Picks entry index, as choosing it in the open list does.
    void PerformChoose(int index);
    bool IsListOpen() const;

protected:
    int DefaultImageStates() const override { return 4; }
    void Paint(QPainter& painter) override;

private:
    TextItemList items_;
    std::unique_ptr<ComboWnd> list_;
};
