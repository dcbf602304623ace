/*
 * Keeps each menu item's text and command in two vectors that stay parallel by index, and hands
 * the texts to the popup list after every change, so a picked row's index selects its command.
 */
#include "ui/MenuWnd.h"

#include "ui/UiCall.h"

MenuWnd::MenuWnd(MWindow* owner, uint32_t messageId)
    : PopupListWnd(u"Menu Window"), owner_(owner), messageId_(messageId)
{
}

void MenuWnd::AddItem(const Text& text, int command)
{
    UiCall([&] {
        texts_.push_back(text);
        commands_.push_back(command);
        SetEntries(texts_);
    });
}

void MenuWnd::ClearItems()
{
    UiCall([&] {
        texts_.clear();
        commands_.clear();
        SetEntries({});
    });
}

int MenuWnd::GetItemCount() const
{
    return UiCall([&] { return static_cast<int>(commands_.size()); });
}

int MenuWnd::GetItemCommand(int index) const
{
    // An index outside the list gives command 0, and GetItemText gives an empty text in the same
    // way.
    return UiCall([&] {
        return index >= 0 && index < static_cast<int>(commands_.size()) ? commands_[index] : 0;
    });
}

Text MenuWnd::GetItemText(int index) const
{
    return UiCall([&] {
        return index >= 0 && index < static_cast<int>(texts_.size()) ? texts_[index] : Text();
    });
}

void MenuWnd::OnChoose(int index)
{
    // Nothing is posted when the menu has no owner.
    if (owner_)
        owner_->PostMessage(messageId_, static_cast<WParam>(commands_[index]), 0);
}
