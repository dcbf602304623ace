/*
 * Keeps the drop-down's entries and selection in a TextItemList and wraps each public call in
 * UiCall. PerformClick creates the list window on first use and opens it under the box with a copy
 * of the entry texts. PerformChoose closes that list, selects the picked entry and sends the
 * notifications. Paint draws the frame and arrow, then the selected entry's text, or the control's
 * own text when nothing is selected.
 */
#include "ui/MComboBox.h"

#include "ui/ComboWnd.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>


MComboBox::MComboBox() = default;

MComboBox::~MComboBox() = default;

int MComboBox::AddString(const Text& text, int64_t data)
{
    return UiCall([&] {
        const int index = items_.Insert(text, data);
        Repaint();
        return index;
    });
}

void MComboBox::DeleteAllItems()
{
    UiCall([&] {
        items_.Clear();
        // An open list still shows the texts copied when it opened, so it is closed along with the
        // entries.
        if (list_)
            list_->Close();
        Repaint();
    });
}

int MComboBox::GetItemCount() const
{
    return UiCall([&] { return items_.Count(); });
}

Text MComboBox::GetItemText(int index) const
{
    return UiCall([&] { return items_.TextAt(index); });
}

int64_t MComboBox::GetItemData(int index) const
{
    return UiCall([&] { return items_.DataAt(index); });
}

void MComboBox::SetCurSel(int index)
{
    UiCall([&] {
        items_.Select(index);
        Repaint();
    });
}

int MComboBox::GetCurSel() const
{
    return UiCall([&] { return items_.Selected(); });
}

int64_t MComboBox::GetCurData() const
{
    return UiCall([&] { return items_.SelectedData(); });
}

bool MComboBox::SelectData(int64_t data)
{
    return UiCall([&] {
        const int index = items_.FindData(data);
        if (index < 0)
            return false;
        items_.Select(index);
        Repaint();
        return true;
    });
}

void MComboBox::PerformClick()
{
    UiCall([&] {
        if (!CanInteract() || items_.Count() == 0)
            return;
        // The list window is created on the first open and reused after that; it lives as long as
        // the box.
        if (!list_)
            list_ = std::make_unique<ComboWnd>(*this);
        std::vector<Text> texts;
        for (int i = 0; i < items_.Count(); ++i)
            texts.push_back(items_.TextAt(i));
        // The list is placed in screen coordinates, two pixels below the box's bottom-left corner,
        // and is as wide as the box.
        const QPoint below = GetWidget()->mapToGlobal(QPoint(0, GetWidget()->height() + 2));
        list_->Open(std::move(texts), below.x(), below.y(), GetWidget()->width());
    });
}

void MComboBox::PerformChoose(int index)
{
    UiCall([&] {
        // The list closes even when the pick is then refused, e.g. for a disabled box or an index
        // such as -1 outside the list.
        if (list_)
            list_->Close();
        if (!CanInteract() || !items_.IsValid(index))
            return;
        // Picking the entry that is already selected sends only notification 2: with entry 3
        // selected, choosing 3 again skips the selection-change report.
        const bool changed = index != items_.Selected();
        items_.Select(index);
        Repaint();
        if (changed)
            Notify(kNotifySelChange, static_cast<WParam>(index));
        Notify(kNotifyClick, static_cast<WParam>(index));
    });
}

bool MComboBox::IsListOpen() const
{
    // A list that was never opened counts as closed.
    return UiCall([&] { return list_ && list_->IsWindowVisible(); });
}

void MComboBox::Paint(QPainter& painter)
{
    const QRect area = GetWidget()->rect();
    const theme::State state = CurrentState();
    if (Image().IsNull()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // Hover and pressed share the accent outline and arrow; disabled uses the panel fill and
        // the dim colours.
        const bool active = state == theme::kHover || state == theme::kPressed;
        painter.setPen(QPen(active ? theme::kAccent : (state == theme::kDisabled ? theme::kSurface : theme::kBorder), 1));
        painter.setBrush(state == theme::kDisabled ? theme::kPanel : theme::kField);
        painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        // The drop-down arrow.
        const QPointF c(area.right() - 14, area.center().y() + 1);
        // A triangle 10 pixels wide and 6 high, pointing down, centred 14 pixels left of the right
        // edge and one pixel below the middle.
        QPolygonF arrow{QPointF(c.x() - 5, c.y() - 3), QPointF(c.x() + 5, c.y() - 3), QPointF(c.x(), c.y() + 3)};
        painter.setPen(Qt::NoPen);
        painter.setBrush(state == theme::kDisabled ? theme::kTextDisabled : (active ? theme::kAccent : theme::kTextDim));
        painter.drawPolygon(arrow);
        painter.restore();
    } else {
        Image().Draw(painter, area, state);
    }
    const Text shown = items_.Selected() >= 0 ? items_.TextAt(items_.Selected()) : TextValue();
    // The text stops 28 pixels short of the right edge, which leaves room for the arrow.
    const QRect textArea = area.adjusted(10, 0, -28, 0);
    painter.setFont(TextFont());
    painter.setPen(state == theme::kDisabled ? theme::kTextDisabled : TextColor());
    painter.drawText(textArea, TextFlags(),
                     painter.fontMetrics().elidedText(ToQString(shown), Qt::ElideRight, textArea.width()));
}
