/*
 * Keeps a list of tabs, places them in cells, draws them and shows the page of the selected tab.
 * Public calls run inside UiCall. Each change to the tabs, the cell size or the padding runs
 * Layout, which assigns cell rectangles and repaints. Each change to the selection runs ShowPages,
 * which hides the other pages and then fills and shows the chosen one. Mouse moves update the
 * hover index, and a left release inside the control goes through PerformClickItem, the same path
 * a programmatic click takes.
 */
#include "ui/MTabCtrl.h"

#include "ui/MTabLayout.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kIconSize = 24;

// The count arrives as size_t but the comparison is done in int, so a negative index is rejected
// rather than wrapped to a huge unsigned value.
bool ValidIndex(int index, size_t count)
{
    return index >= 0 && index < static_cast<int>(count);
}

} // namespace

int MTabCtrl::InsertItem(int itemId, const Text& text, const Text& icon, MControl* page)
{
    return UiCall([&] {
        Item item;
        item.id = itemId;
        item.text = text;
        item.page = page;
        // An icon's states lie side by side as squares.
        item.icon.Load(icon, 1);
        const QSize size = item.icon.FileSize();
        if (!size.isEmpty())
            item.icon.Load(icon, std::max(size.width() / size.height(), 1));
        items_.push_back(std::move(item));
        Layout();
        ShowPages();
        // Tabs are only appended, so the new tab's index is the last slot.
        return static_cast<int>(items_.size()) - 1;
    });
}

int MTabCtrl::GetItemCount() const
{
    return UiCall([&] { return static_cast<int>(items_.size()); });
}

int MTabCtrl::GetItemID(int index) const
{
    return UiCall([&] { return ValidIndex(index, items_.size()) ? items_[index].id : -1; });
}

bool MTabCtrl::GetItemInfo(int index, MTabItemInfo& info) const
{
    return UiCall([&] {
        if (!ValidIndex(index, items_.size()))
            return false;
        const Item& item = items_[index];
        info = MTabItemInfo{item.id, item.text, item.icon.File(), item.rect, item.visible};
        return true;
    });
}

void MTabCtrl::SetItemText(int index, const Text& text)
{
    UiCall([&] {
        if (ValidIndex(index, items_.size()))
            items_[index].text = text;
        Repaint();
    });
}

void MTabCtrl::SetItemVisible(int index, bool visible)
{
    UiCall([&] {
        if (!ValidIndex(index, items_.size()))
            return;
        items_[index].visible = visible;
        Layout();
        Repaint();
    });
}

void MTabCtrl::SetItemRect(int index, const MRect& rect)
{
    UiCall([&] {
        if (!ValidIndex(index, items_.size()))
            return;
        items_[index].fixedRect = true;
        items_[index].rect = rect;
        Layout();
        Repaint();
    });
}

void MTabCtrl::SetSelectItem(int index)
{
    UiCall([&] {
        // An out-of-range index, including -1, clears the selection, and ShowPages then hides
        // every page.
        selected_ = ValidIndex(index, items_.size()) ? index : -1;
        ShowPages();
        Repaint();
    });
}

int MTabCtrl::GetSelectItem() const
{
    return UiCall([&] { return selected_; });
}

void MTabCtrl::SetTabCtrlWidth(int width)
{
    // Both sizes go through SetItemWidth and SetItemHeight, which clamp to at least 1.
    SetItemWidth(width, width, 0);
}

void MTabCtrl::SetTabCtrlHeight(int height)
{
    SetItemHeight(height, height, 0);
}

void MTabCtrl::SetLeftRightPading(int left, int)
{
    UiCall([&] {
        padLeft_ = left;
        Layout();
    });
}

void MTabCtrl::SetTopBottomPading(int top, int)
{
    UiCall([&] {
        padTop_ = top;
        Layout();
    });
}

void MTabCtrl::SetItemWidth(int normal, int, int)
{
    UiCall([&] {
        // Clamped to 1 so that a zero or negative width never stacks every tab at the same spot.
        cellWidth_ = std::max(normal, 1);
        Layout();
    });
}

void MTabCtrl::SetItemHeight(int normal, int, int)
{
    UiCall([&] {
        cellHeight_ = std::max(normal, 1);
        Layout();
    });
}

void MTabCtrl::Layout()
{
    const MRect area = GetRect();
    // The direction is chosen from the current shape on each layout; a square control lays out
    // rightwards.
    const bool vertical = area.Height() > area.Width();
    int x = padLeft_;
    int y = padTop_;
    for (Item& item : items_) {
        // Hidden tabs and tabs with a fixed rectangle take no slot, so later tabs move up.
        // Example: with cells 60 wide, padLeft 0, tabs A, B (hidden) and C in a wide bar get 0..60
        // and 60..120.
        if (!item.visible || item.fixedRect)
            continue;
        // Right and bottom are exclusive, matching the half-open test in ItemAt.
        item.rect = MRect{x, y, x + cellWidth_, y + cellHeight_};
        if (vertical)
            y += cellHeight_;
        else
            x += cellWidth_;
    }
    Repaint();
}

void MTabCtrl::ShowPages()
{
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        // Every other tab's page is hidden first, so the selected page is the only one left
        // visible.
        if (items_[i].page && i != selected_)
            items_[i].page->SetVisible(false);
    }
    // SetSelectItem stores only a valid index or -1, and tabs are only appended, so the index here
    // is in range.
    if (selected_ >= 0 && items_[selected_].page) {
        // A page made on first show is whole in its first frame.
        if (auto* layout = dynamic_cast<MTabLayout*>(items_[selected_].page))
            layout->Fill();
        items_[selected_].page->SetVisible(true);
    }
}

int MTabCtrl::ItemAt(QPoint pos) const
{
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const MRect& r = items_[i].rect;
        // A point on a cell's right or bottom edge belongs to the next cell. Where fixed
        // rectangles overlap, the first visible tab wins.
        if (items_[i].visible && pos.x() >= r.left && pos.x() < r.right && pos.y() >= r.top && pos.y() < r.bottom)
            return i;
    }
    return -1;
}

void MTabCtrl::PerformClickItem(int index)
{
    UiCall([&] {
        // A release over empty space gives -1, which fails ValidIndex, so nothing is selected or
        // reported.
        if (!CanInteract() || !ValidIndex(index, items_.size()) || !items_[index].visible)
            return;
        // The selection and page switch happen before the notification, so a handler calling
        // GetSelectItem sees the new tab.
        SetSelectItem(index);
        Notify(kNotifyClick, static_cast<WParam>(index));
    });
}

void MTabCtrl::OnMouseMove(QPoint pos, bool)
{
    const int item = ItemAt(pos);
    // Repaints only when the hovered tab changes, not on every move.
    if (item != hover_) {
        hover_ = item;
        Repaint();
    }
}

void MTabCtrl::OnMouseRelease(QPoint pos, bool right, bool inside)
{
    // Right clicks and releases outside the control are ignored. The tab is taken from the release
    // point, not from the press.
    if (!right && inside)
        PerformClickItem(ItemAt(pos));
}

void MTabCtrl::Paint(QPainter& painter)
{
    PaintBackground(painter);
    // Uses the same shape rule as Layout: the bar sits on the left edge of a vertical bar and
    // along the bottom of a horizontal one.
    const bool vertical = GetWidget()->height() > GetWidget()->width();
    const bool disabled = CurrentState() == theme::kDisabled;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const Item& item = items_[i];
        if (!item.visible)
            continue;
        const QRect cell(item.rect.left, item.rect.top, item.rect.Width(), item.rect.Height());
        const bool selected = i == selected_;
        if (selected || i == hover_)
            painter.fillRect(cell, selected ? theme::kSurface : theme::kPanel);
        if (selected) {
            const QRect bar = vertical ? QRect(cell.left(), cell.top(), 3, cell.height())
                                       : QRect(cell.left(), cell.bottom() - 2, cell.width(), 3);
            painter.fillRect(bar, disabled ? theme::kBorder : theme::kAccent);
        }
        theme::State state = selected ? theme::kPressed : (i == hover_ ? theme::kHover : theme::kNormal);
        // Disabled overrides selected and hover for the icon.
        if (disabled)
            state = theme::kDisabled;
        QRect textArea = cell.adjusted(2, 0, -2, 0);
        if (!item.icon.IsNull()) {
            // The icon is a 24-pixel square centred horizontally and 8 pixels below the cell top.
            // The text then starts 2 pixels under the icon and is top-aligned.
            const QRect icon(cell.center().x() - kIconSize / 2, cell.top() + 8, kIconSize, kIconSize);
            item.icon.Draw(painter, icon, state);
            textArea.setTop(icon.bottom() + 2);
        }
        painter.setFont(theme::Font(12));
        painter.setPen(disabled ? theme::kTextDisabled : (selected ? theme::kAccent : theme::kText));
        const int flags = Qt::AlignHCenter | (item.icon.IsNull() ? Qt::AlignVCenter : Qt::AlignTop);
        // Text wider than the cell less 2 pixels at each side ends in an ellipsis.
        painter.drawText(textArea, flags,
                         painter.fontMetrics().elidedText(ToQString(item.text), Qt::ElideRight, textArea.width()));
    }
}
