#include "ui/MComboBox.h"

#include "ui/ComboWnd.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

MComboBox::MComboBox() = default;

MComboBox::~MComboBox() = default;

int MComboBox::AddString(const Text& text, int64_t data)
{
    return UiCall([&] {
        items_.push_back({text, data});
        Repaint();
        return static_cast<int>(items_.size()) - 1;
    });
}

void MComboBox::DeleteAllItems()
{
    UiCall([&] {
        items_.clear();
        curSel_ = -1;
        if (list_)
            list_->Close();
        Repaint();
    });
}

int MComboBox::GetItemCount() const
{
    return UiCall([&] { return static_cast<int>(items_.size()); });
}

Text MComboBox::GetItemText(int index) const
{
    return UiCall([&] {
        return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index].text : Text();
    });
}

int64_t MComboBox::GetItemData(int index) const
{
    return UiCall([&] {
        return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index].data : int64_t{0};
    });
}

void MComboBox::SetCurSel(int index)
{
    UiCall([&] {
        curSel_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
        Repaint();
    });
}

int MComboBox::GetCurSel() const
{
    return UiCall([&] { return curSel_; });
}

int64_t MComboBox::GetCurData() const
{
    return UiCall([&] { return curSel_ >= 0 ? items_[curSel_].data : int64_t{0}; });
}

bool MComboBox::SelectData(int64_t data)
{
    return UiCall([&] {
        const auto it = std::find_if(items_.begin(), items_.end(), [data](const Item& i) { return i.data == data; });
        if (it == items_.end())
            return false;
        curSel_ = static_cast<int>(it - items_.begin());
        Repaint();
        return true;
    });
}

void MComboBox::PerformClick()
{
    UiCall([&] {
        if (!CanInteract() || items_.empty())
            return;
        if (!list_)
            list_ = std::make_unique<ComboWnd>(*this);
        std::vector<Text> texts;
        for (const Item& item : items_)
            texts.push_back(item.text);
        const QPoint below = GetWidget()->mapToGlobal(QPoint(0, GetWidget()->height() + 2));
        list_->Open(std::move(texts), below.x(), below.y(), GetWidget()->width());
    });
}

void MComboBox::PerformChoose(int index)
{
    UiCall([&] {
        if (list_)
            list_->Close();
        if (!CanInteract() || index < 0 || index >= static_cast<int>(items_.size()))
            return;
        const bool changed = index != curSel_;
        curSel_ = index;
        Repaint();
        if (changed)
            Notify(kNotifySelChange, static_cast<WParam>(index));
        Notify(kNotifyClick, static_cast<WParam>(index));
    });
}

bool MComboBox::IsListOpen() const
{
    return UiCall([&] { return list_ && list_->IsWindowVisible(); });
}

void MComboBox::Paint(QPainter& painter)
{
    const QRect area = GetWidget()->rect();
    const theme::State state = CurrentState();
    if (Image().IsNull()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const bool active = state == theme::kHover || state == theme::kPressed;
        painter.setPen(QPen(active ? theme::kAccent : (state == theme::kDisabled ? theme::kSurface : theme::kBorder), 1));
        painter.setBrush(state == theme::kDisabled ? theme::kPanel : theme::kField);
        painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        // The drop-down arrow.
        const QPointF c(area.right() - 14, area.center().y() + 1);
        QPolygonF arrow{QPointF(c.x() - 5, c.y() - 3), QPointF(c.x() + 5, c.y() - 3), QPointF(c.x(), c.y() + 3)};
        painter.setPen(Qt::NoPen);
        painter.setBrush(state == theme::kDisabled ? theme::kTextDisabled : (active ? theme::kAccent : theme::kTextDim));
        painter.drawPolygon(arrow);
        painter.restore();
    } else {
        Image().Draw(painter, area, state);
    }
    const Text& shown = curSel_ >= 0 ? items_[curSel_].text : TextValue();
    const QRect textArea = area.adjusted(10, 0, -28, 0);
    painter.setFont(TextFont());
    painter.setPen(state == theme::kDisabled ? theme::kTextDisabled : TextColor());
    painter.drawText(textArea, TextFlags(),
                     painter.fontMetrics().elidedText(ToQString(shown), Qt::ElideRight, textArea.width()));
}
