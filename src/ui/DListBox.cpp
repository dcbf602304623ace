/*
 * Shows the texts of a TextItemList in rows of adjustable height, scrolled by top_. The list
 * itself holds the selection and validates indices. Public calls run inside UiCall and repaint.
 * Mouse releases become PerformClickItem or PerformRightClick, and these send the notifications.
 * Text editing uses an InPlaceEditor built once the widget exists. While it is open, deletions
 * close it and drop the text, clicks commit it, and the wheel is ignored.
 */
#include "ui/DListBox.h"

#include "ui/InPlaceEditor.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kIconInset = 12;
constexpr int kIconSize = 12;
constexpr int kTextInset = 32;

} // namespace

DListBox::DListBox() = default;

DListBox::~DListBox() = default;

void DListBox::OnAttached()
{
    editor_ = std::make_unique<InPlaceEditor>(*GetWidget(), TextFont(), [this](bool keep) { EndEdit(keep); });
}

QLineEdit* DListBox::GetEditor() const
{
    return editor_ ? editor_->Field() : nullptr;
}

bool DListBox::Editing() const
{
    return editor_ && editor_->IsEditing();
}

int DListBox::AddString(const Text& text, int64_t data, int position)
{
    return UiCall([&] {
        // Insert decides the position and returns the index. The view does not scroll to the new
        // entry.
        const int index = items_.Insert(text, data, position);
        Repaint();
        return index;
    });
}

bool DListBox::DeleteItem(int index)
{
    return UiCall([&] {
        if (!items_.IsValid(index))
            return false;
        // The edit ends before the removal, because its end notification reports the selected
        // index.
        if (Editing())
            EndEdit(false);
        items_.Remove(index);
        // top_ is clamped to count minus visible rows, so the view does not stay scrolled past a
        // shortened list.
        top_ = std::clamp(top_, 0, std::max(items_.Count() - VisibleRows(), 0));
        Repaint();
        return true;
    });
}

void DListBox::DeleteAllItems()
{
    UiCall([&] {
        if (Editing())
            EndEdit(false);
        items_.Clear();
        hover_ = -1;
        top_ = 0;
        Repaint();
    });
}

int DListBox::GetItemCount() const
{
    return UiCall([&] { return items_.Count(); });
}

Text DListBox::GetItemText(int index) const
{
    return UiCall([&] { return items_.TextAt(index); });
}

std::vector<Text> DListBox::GetItemTexts() const
{
    return UiCall([&] {
        std::vector<Text> texts;
        for (int i = 0; i < items_.Count(); ++i)
            texts.push_back(items_.TextAt(i));
        return texts;
    });
}

int64_t DListBox::GetItemData(int index) const
{
    return UiCall([&] { return items_.DataAt(index); });
}

bool DListBox::ModifyItemString(int index, const Text& text)
{
    return UiCall([&] {
        const bool done = items_.SetTextAt(index, text);
        Repaint();
        return done;
    });
}

void DListBox::SetCurSel(int index)
{
    UiCall([&] {
        Select(index);
        Repaint();
    });
}

int DListBox::GetCurSel() const
{
    return UiCall([&] { return items_.Selected(); });
}

int64_t DListBox::GetCurData() const
{
    return UiCall([&] { return items_.SelectedData(); });
}

void DListBox::SetItemIcon(const Text& file)
{
    UiCall([&] {
        icon_.Load(file, 1);
        Repaint();
    });
}

void DListBox::SetEditImage(const Text& file)
{
    UiCall([&] {
        editImage_.Load(file, 1);
        Repaint();
    });
}

void DListBox::SetItemHeight(int height)
{
    UiCall([&] {
        // Heights below 16 become 16, which also keeps the divisions by rowHeight_ away from zero.
        rowHeight_ = std::max(height, 16);
        Repaint();
    });
}

void DListBox::Select(int index)
{
    items_.Select(index);
    // The index is taken back from the list after Select, so an out-of-range request scrolls to
    // whatever selection the list kept.
    EnsureVisible(items_.Selected());
}

int DListBox::VisibleRows() const
{
    return std::max(GetWidget() ? GetWidget()->height() / rowHeight_ : 1, 1);
}

void DListBox::EnsureVisible(int index)
{
    if (index < 0)
        return;
    // The view scrolls by as little as needed. With top_ 0 and 4 visible rows, index 6 gives top_
    // 3.
    if (index < top_)
        top_ = index;
    else if (index >= top_ + VisibleRows())
        top_ = index - VisibleRows() + 1;
}

QRect DListBox::RowRect(int index) const
{
    return QRect(0, (index - top_) * rowHeight_, GetWidget()->width(), rowHeight_);
}

int DListBox::ItemAt(QPoint pos) const
{
    const int index = top_ + pos.y() / rowHeight_;
    // The y check comes after the division, which truncates toward zero, so y=-10 is still
    // rejected and does not map to row top_.
    return pos.y() >= 0 && items_.IsValid(index) ? index : -1;
}

bool DListBox::ShowEdit()
{
    return UiCall([&] {
        const int selected = items_.Selected();
        if (selected < 0 || !editor_)
            return false;
        EnsureVisible(selected);
        // The field starts 24 pixels into the row, left of the text column, and stops 6 from the
        // right edge, 4 pixels inside top and bottom. It covers the edit image, which Paint then
        // hides.
        editor_->Show(RowRect(selected).adjusted(kTextInset - 8, 4, -6, -4), ToQString(items_.TextAt(selected)));
        Repaint();
        return true;
    });
}

void DListBox::EndEdit(bool keepText)
{
    UiCall([&] {
        if (!Editing())
            return;
        const Text typed = ToText(editor_->End());
        // The text goes to whatever entry is selected when the edit ends.
        if (keepText)
            items_.SetTextAt(items_.Selected(), typed);
        Repaint();
        Notify(kNotifyEditEnd, static_cast<WParam>(items_.Selected()));
    });
}

bool DListBox::IsEditing() const
{
    return UiCall([&] { return Editing(); });
}

void DListBox::PerformClickItem(int index)
{
    UiCall([&] {
        if (!CanInteract() || !items_.IsValid(index))
            return;
        if (Editing())
            EndEdit(true);
        // The change is measured before Select, because afterwards the two would always be equal.
        const bool changed = index != items_.Selected();
        Select(index);
        Repaint();
        if (changed)
            Notify(kNotifySelChange, static_cast<WParam>(index));
        Notify(kNotifyClick, static_cast<WParam>(index));
    });
}

void DListBox::PerformRightClick(int x, int y)
{
    UiCall([&] {
        if (!CanInteract())
            return;
        // x and y are in list coordinates. A right click below the last entry reports its position
        // without touching the selection.
        const int index = ItemAt(QPoint(x, y));
        if (index >= 0 && index != items_.Selected()) {
            Select(index);
            Repaint();
            Notify(kNotifySelChange, static_cast<WParam>(index));
        }
        // x travels as the wParam and y as the second value.
        Notify(kNotifyRightClick, static_cast<WParam>(x), y);
    });
}

void DListBox::OnMouseRelease(QPoint pos, bool right, bool inside)
{
    if (!inside)
        return;
    if (right)
        PerformRightClick(pos.x(), pos.y());
    else
        PerformClickItem(ItemAt(pos));
}

void DListBox::OnMouseMove(QPoint pos, bool)
{
    const int index = ItemAt(pos);
    if (index != hover_) {
        hover_ = index;
        Repaint();
    }
}

void DListBox::OnWheel(int delta)
{
    if (Editing())
        return;
    const int maxTop = std::max(items_.Count() - VisibleRows(), 0);
    // Each event moves one row, within 0..count minus visible rows.
    top_ = std::clamp(top_ + (delta > 0 ? -1 : 1), 0, maxTop);
    Repaint();
}

void DListBox::Paint(QPainter& painter)
{
    PaintBackground(painter);
    const bool disabled = CurrentState() == theme::kDisabled;
    painter.setFont(TextFont());
    painter.setRenderHint(QPainter::Antialiasing);
    // One row beyond the whole rows is drawn, for a partly visible bottom row.
    const int last = std::min(items_.Count(), top_ + VisibleRows() + 1);
    for (int i = top_; i < last; ++i) {
        const QRect row = RowRect(i);
        const bool selected = i == items_.Selected();
        if (selected) {
            painter.fillRect(row, theme::kSurface);
            painter.fillRect(QRect(row.left(), row.top(), 3, row.height()), disabled ? theme::kBorder : theme::kAccent);
        } else if (i == hover_ && !disabled) {
            painter.fillRect(row, theme::kPanel.lighter(115));
        }
        const QRectF icon(row.left() + kIconInset, row.center().y() - kIconSize / 2.0 + 1, kIconSize, kIconSize);
        // Without an icon file, an 8-pixel ring is drawn: the 12-pixel icon box inset by 2 on each
        // side.
        if (icon_.IsNull()) {
            painter.setPen(QPen(selected && !disabled ? theme::kAccent : theme::kTextDim, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(icon.adjusted(2, 2, -2, -2));
        } else {
            icon_.Draw(painter, icon, 0);
        }
        int right = row.right() - 8;
        // The edit image appears only on the selected row with no edit open. It takes 22 pixels
        // from the text area, so long texts are elided before it.
        if (selected && !editImage_.IsNull() && !(Editing() && selected)) {
            const QRectF edit(right - 16, row.center().y() - 7, 16, 16);
            editImage_.Draw(painter, edit, 0);
            right -= 22;
        }
        // The field covers the edited entry, so its old text is not drawn beneath it.
        if (Editing() && selected)
            continue;
        const QRect textArea(row.left() + kTextInset, row.top(), right - row.left() - kTextInset, row.height());
        painter.setPen(disabled ? theme::kTextDisabled : (selected ? QColor(Qt::white) : TextColor()));
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(ToQString(items_.TextAt(i)), Qt::ElideRight, textArea.width()));
    }
}
