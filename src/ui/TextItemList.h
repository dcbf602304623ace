#pragma once

#include "base/Text.h"

#include <cstdint>
#include <vector>

// The entries of a list control, each a text with an item data value, and
// the selected position (-1 for none). Positions outside the list read as
// empty text and data 0 and select nothing.
class TextItemList {
public:
    // Inserts at position (-1 or past the end: appends); returns the index.
    // The selection stays on its entry.
    int Insert(const Text& text, int64_t data, int position = -1);
    // False for a position outside the list. Removing the selected entry
    // clears the selection.
    bool Remove(int index);
    void Clear();

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsValid(int index) const { return index >= 0 && index < Count(); }
    Text TextAt(int index) const;
    int64_t DataAt(int index) const;
    bool SetTextAt(int index, const Text& text);
    // Index of the first entry with that data, -1 when none.
    int FindData(int64_t data) const;

    void Select(int index);
    int Selected() const { return selected_; }
    int64_t SelectedData() const { return DataAt(selected_); }

private:
    struct Item {
        Text text;
        int64_t data;
    };

    std::vector<Item> items_;
    int selected_ = -1;
};
