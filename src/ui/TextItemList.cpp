/*
 * Keeps texts with 64-bit data in order, along with a selected index (-1 for none) that insertions
 * and removals shift so it stays on the same item.
 */
#include "ui/TextItemList.h"

#include <algorithm>

int TextItemList::Insert(const Text& text, int64_t data, int position)
{
    // A negative or too-large position appends: with 3 items, position 7 gives index 3.
    const int index = position < 0 || position > Count() ? Count() : position;
    items_.insert(items_.begin() + index, Item{text, data});
    // Example: with item 2 selected, an insert at 1 moves the selection to 3, which is still the
    // same item.
    if (selected_ >= index)
        ++selected_;
    return index;
}

bool TextItemList::Remove(int index)
{
    if (!IsValid(index))
        return false;
    items_.erase(items_.begin() + index);
    // Removing the selected item clears the selection.
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    return true;
}

void TextItemList::Clear()
{
    items_.clear();
    selected_ = -1;
}

Text TextItemList::TextAt(int index) const
{
    return IsValid(index) ? items_[index].text : Text();
}

int64_t TextItemList::DataAt(int index) const
{
    return IsValid(index) ? items_[index].data : 0;
}

bool TextItemList::SetTextAt(int index, const Text& text)
{
    if (!IsValid(index))
        return false;
    items_[index].text = text;
    return true;
}

int TextItemList::FindData(int64_t data) const
{
    // The first item with matching data wins.
    const auto it = std::find_if(items_.begin(), items_.end(), [data](const Item& i) { return i.data == data; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TextItemList::Select(int index)
{
    selected_ = IsValid(index) ? index : -1;
}
