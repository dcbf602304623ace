/*
 * Keeps the macro steps in items_ and draws them as fixed-height rows scrolled by top_, the index
 * of the first row shown. Public calls wrap their work in UiCall and end with Repaint. The mouse
 * handlers map a point to a row through ItemAt and then call the same public methods, so a click
 * and a programmatic call take one path. selected_, hover_ and top_ are all positions in items_,
 * so deletions reset or clamp them. Pause editing uses an InPlaceEditor built in OnAttached. While
 * it is open, swaps and deletions close it first and drop the typed text, and the wheel does
 * nothing.
 */
#include "ui/CRecordList.h"

#include "ui/InPlaceEditor.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QWidget>

#include <algorithm>

namespace {

// Every row is this many pixels tall. VisibleRows, RowRect and ItemAt all scale by it, so with
// top_ 2 a point at y=95 lands on row 2 + 95/30 = 5.
constexpr int kRowHeight = 30;
// Columns, from the list's left edge; they line up with the captions above.
constexpr int kLabelLeft = 14;
constexpr int kActionLeft = 180;
// DelayRect starts 6 pixels left of this column and spans kDelayWidth. That box is both the click
// target that opens editing and where the edit field appears.
constexpr int kDelayLeft = 300;
constexpr int kDelayWidth = 120;
constexpr int kArrowSize = 12;

// Plain decimal text of a pause. It is used for the painted column and as the editor's starting
// text.
QString Digits(int32_t value)
{
    return QString::number(value);
}

// A small arrow: down for a press, up for a release.
void PaintArrow(QPainter& painter, const QRectF& box, bool down, const QColor& colour)
{
    // The head fills 55% of the box from the pointing edge, and the shaft, 32% as wide, fills the
    // other half, so the two overlap slightly. For the 12-pixel box the head is 6.6 deep and the
    // shaft is 3.84 wide and 6 tall.
    const qreal cx = box.center().x();
    const qreal top = box.top();
    const qreal bottom = box.bottom();
    QPainterPath path;
    if (down) {
        path.moveTo(cx, bottom);
        path.lineTo(box.left(), bottom - box.height() * 0.55);
        path.lineTo(box.right(), bottom - box.height() * 0.55);
    } else {
        path.moveTo(cx, top);
        path.lineTo(box.left(), top + box.height() * 0.55);
        path.lineTo(box.right(), top + box.height() * 0.55);
    }
    path.closeSubpath();
    // There is no outline; the same brush fills both the head and the shaft.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path);
    const qreal stem = box.width() * 0.32;
    const QRectF shaft = down ? QRectF(cx - stem / 2, top, stem, box.height() * 0.5)
                              : QRectF(cx - stem / 2, top + box.height() * 0.5, stem, box.height() * 0.5);
    painter.drawRect(shaft);
}

} // namespace

CRecordList::CRecordList() = default;

CRecordList::~CRecordList() = default;

void CRecordList::OnAttached()
{
    // The editor needs the control's widget, so it is only built once the widget exists. Until
    // then editor_ is null, ShowEdit returns false and GetEditor returns null. The callback passes
    // the keep flag straight to EndEdit.
    editor_ = std::make_unique<InPlaceEditor>(*GetWidget(), TextFont(), [this](bool keep) { EndEdit(keep); });
    QLineEdit* field = editor_->Field();
    field->setMaxLength(kDelayDigits);
    // The length limit and the digits-only pattern together bound the text to 0..99999. The
    // validator is parented to the field, so Qt deletes it with the field.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
}

QLineEdit* CRecordList::GetEditor() const
{
    return editor_ ? editor_->Field() : nullptr;
}

bool CRecordList::Editing() const
{
    return editor_ && editor_->IsEditing();
}

int CRecordList::AddString(const Text& text, int32_t type, int32_t value, int32_t delay)
{
    // The index is taken after push_back, so it is always the new last position. EnsureVisible
    // scrolls only when that row is out of view, and the selection is not changed.
    return UiCall([&] {
        items_.push_back(RecordItem{text, type, value, delay});
        const int index = static_cast<int>(items_.size()) - 1;
        EnsureVisible(index);
        Repaint();
        return index;
    });
}

void CRecordList::DeleteAllItems()
{
    UiCall([&] {
        // The edit must end before the clear, because EndEdit reports selected_, which would
        // already be -1 afterwards.
        if (Editing())
            EndEdit(false);
        items_.clear();
        selected_ = -1;
        hover_ = -1;
        top_ = 0;
        Repaint();
    });
}

bool CRecordList::UpdateDelayTime(int32_t delay)
{
    return UiCall([&] {
        // This targets back(), not the selection. An open editor stays open; if it covers this
        // same step, ending it with keepText overwrites the value set here.
        if (items_.empty())
            return false;
        items_.back().delay = delay;
        Repaint();
        return true;
    });
}

bool CRecordList::SwapItem(int a, int b)
{
    return UiCall([&] {
        if (!IsValid(a) || !IsValid(b))
            return false;
        if (Editing())
            EndEdit(false);
        // The selection is an index and does not follow its step. With step 1 selected, swapping 1
        // and 3 leaves the selection on position 1, which now holds the step from 3.
        std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
        Repaint();
        return true;
    });
}

bool CRecordList::DeleteItem(int index)
{
    return UiCall([&] {
        if (!IsValid(index))
            return false;
        if (Editing())
            EndEdit(false);
        // The erase shifts later steps up. With five steps and selected_ 3, deleting step 2 keeps
        // selected_ 3, which now holds the former step 4. A selected_ of 4 is past the new end and
        // becomes -1.
        items_.erase(items_.begin() + index);
        if (!IsValid(selected_))
            selected_ = -1;
        hover_ = -1;
        // A shorter list may leave top_ beyond the last full screen, so it is pulled back.
        ClampTop();
        Repaint();
        return true;
    });
}

int CRecordList::GetItemCount() const
{
    return UiCall([&] { return static_cast<int>(items_.size()); });
}

RecordItem CRecordList::GetItem(int index) const
{
    // An out-of-range index yields a default RecordItem: empty text and all numbers 0.
    return UiCall([&] { return IsValid(index) ? items_[static_cast<size_t>(index)] : RecordItem{}; });
}

std::vector<RecordItem> CRecordList::GetRecordItems() const
{
    return UiCall([&] { return items_; });
}

void CRecordList::SetCurSel(int index)
{
    UiCall([&] {
        // The selection is set without a notification, but it still scrolls into view.
        Select(index, false);
        Repaint();
    });
}

int CRecordList::GetCurSel() const
{
    return UiCall([&] { return selected_; });
}

void CRecordList::SetTypeTexts(const Text& pressed, const Text& released)
{
    UiCall([&] {
        pressedText_ = pressed;
        releasedText_ = released;
        Repaint();
    });
}

void CRecordList::Select(int index, bool notify)
{
    // An invalid index is normalised to -1 before the comparison. So clearing an already empty
    // selection counts as no change and sends nothing.
    const int next = IsValid(index) ? index : -1;
    const bool changed = next != selected_;
    selected_ = next;
    EnsureVisible(selected_);
    if (notify && changed)
        Notify(kNotifySelChange, static_cast<WParam>(selected_));
}

bool CRecordList::ShowEdit()
{
    return UiCall([&] {
        if (!IsValid(selected_) || !editor_)
            return false;
        EnsureVisible(selected_);
        // EnsureVisible runs first because DelayRect depends on top_. The field covers the pause
        // box less 3 pixels at top and bottom, 24 of the 30 rows' pixels. Repaint lets Paint skip
        // the digits under the field.
        editor_->Show(DelayRect(selected_).adjusted(0, 3, 0, -3), Digits(items_[static_cast<size_t>(selected_)].delay));
        Repaint();
        return true;
    });
}

void CRecordList::EndEdit(bool keepText)
{
    UiCall([&] {
        // With no edit open this returns at once and sends no notification. A second call, such as
        // the editor's callback after an explicit EndEdit, therefore reports nothing twice.
        if (!Editing())
            return;
        const QString typed = editor_->End();
        if (keepText && IsValid(selected_)) {
            // Digits only, at most five of them: always a number that fits.
            bool ok = false;
            const int value = typed.toInt(&ok);
            // Text that does not parse, such as an empty field, stores 0.
            items_[static_cast<size_t>(selected_)].delay = ok ? value : 0;
        }
        Repaint();
        // The end is reported whether the text was kept or dropped.
        Notify(kNotifyEditEnd, static_cast<WParam>(selected_));
    });
}

bool CRecordList::IsEditing() const
{
    return UiCall([&] { return Editing(); });
}

void CRecordList::PerformClickItem(int index)
{
    UiCall([&] {
        if (!CanInteract() || !IsValid(index))
            return;
        // An open edit is committed before the selection moves, so clicking another row saves the
        // pause typed for the old one. Select then sends the selection change only if the row
        // differs, and the click notification always follows.
        if (Editing())
            EndEdit(true);
        Select(index, true);
        Repaint();
        Notify(kNotifyClick, static_cast<WParam>(index));
    });
}

void CRecordList::OnMouseRelease(QPoint pos, bool right, bool inside)
{
    // Right clicks are ignored, and so are releases outside the widget, such as after dragging off
    // it.
    if (!inside || right || !CanInteract())
        return;
    const int index = ItemAt(pos);
    if (index < 0)
        return;
    // A second click on the pause of the selected step edits it.
    if (index == selected_ && !Editing() && DelayRect(index).contains(pos)) {
        ShowEdit();
        return;
    }
    PerformClickItem(index);
}

void CRecordList::OnMouseMove(QPoint pos, bool)
{
    const int index = ItemAt(pos);
    // Repainting only on a change avoids a repaint for every pixel moved. Points below the last
    // row give -1 and clear the highlight.
    if (index != hover_) {
        hover_ = index;
        Repaint();
    }
}

void CRecordList::OnWheel(int delta)
{
    // The field's place was computed from top_ when it opened, so scrolling now would leave it
    // over another row.
    if (Editing())
        return;
    // Each wheel event moves exactly one row, whatever the size of delta. A positive delta, wheel
    // up, moves toward the first step.
    top_ += delta > 0 ? -1 : 1;
    ClampTop();
    Repaint();
}

void CRecordList::OnResized()
{
    // A taller widget fits more rows, so top_ may have to come down. An open field is moved to its
    // step's recomputed pause box.
    ClampTop();
    if (Editing())
        editor_->Move(DelayRect(selected_).adjusted(0, 3, 0, -3));
}

int CRecordList::VisibleRows() const
{
    // Counts whole rows only, with at least 1, even without a widget. For example, 100 pixels
    // gives 3 rows.
    return std::max(GetWidget() ? GetWidget()->height() / kRowHeight : 1, 1);
}

void CRecordList::ClampTop()
{
    // top_ may range from 0 to count minus visible rows. With 10 steps and 3 rows it stays within
    // 0..7, and a list shorter than the view pins it to 0.
    top_ = std::clamp(top_, 0, std::max(static_cast<int>(items_.size()) - VisibleRows(), 0));
}

void CRecordList::EnsureVisible(int index)
{
    // The view scrolls by as little as needed. With top_ 0 and 3 rows, index 5 gives top_ 3, so
    // rows 3 to 5 show and the step is at the bottom.
    if (index < 0)
        return;
    if (index < top_)
        top_ = index;
    else if (index >= top_ + VisibleRows())
        top_ = index - VisibleRows() + 1;
    ClampTop();
}

QRect CRecordList::RowRect(int index) const
{
    // y is relative to the view, so rows above top_ get negative y and rows below the view lie
    // past the widget's height.
    return QRect(0, (index - top_) * kRowHeight, GetWidget() ? GetWidget()->width() : 0, kRowHeight);
}

QRect CRecordList::DelayRect(int index) const
{
    const QRect row = RowRect(index);
    return QRect(kDelayLeft - 6, row.top(), kDelayWidth, row.height());
}

int CRecordList::ItemAt(QPoint pos) const
{
    if (pos.y() < 0)
        return -1;
    // The negative-y check is needed because integer division truncates toward zero. Without it,
    // y=-10 would map to row top_.
    const int index = top_ + pos.y() / kRowHeight;
    return IsValid(index) ? index : -1;
}

void CRecordList::Paint(QPainter& painter)
{
    PaintBackground(painter);
    const bool disabled = CurrentState() == theme::kDisabled;
    painter.setFont(TextFont());
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = GetWidget()->width();
    // One row beyond the whole rows is drawn, so a partly visible bottom row is still painted.
    const int last = std::min(static_cast<int>(items_.size()), top_ + VisibleRows() + 1);
    for (int i = top_; i < last; ++i) {
        const RecordItem& item = items_[static_cast<size_t>(i)];
        const QRect row = RowRect(i);
        const bool selected = i == selected_;
        // The background rule is: selection first, then hover (not when disabled), then a light
        // stripe on odd rows.
        if (selected) {
            painter.fillRect(row, theme::kSurface);
            painter.fillRect(QRect(row.left(), row.top(), 3, row.height()), disabled ? theme::kBorder : theme::kAccent);
        } else if (i == hover_ && !disabled) {
            painter.fillRect(row, theme::kPanel.lighter(115));
        } else if (i % 2 == 1) {
            painter.fillRect(row, theme::kPanel.lighter(106));
        }
        const QColor text = disabled ? theme::kTextDisabled : (selected ? QColor(Qt::white) : TextColor());
        painter.setPen(text);
        const QRect label(kLabelLeft, row.top(), kActionLeft - kLabelLeft - 8, row.height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(ToQString(item.text), Qt::ElideRight, label.width()));

        // Only types 2 and 3 get an arrow and an action name. Any other type shows as "#" plus its
        // number, in dim text.
        const bool pressed = item.type == 2;
        const bool released = item.type == 3;
        if (pressed || released) {
            const QColor arrow = disabled ? theme::kTextDisabled : (pressed ? theme::kAccent : QColor(0xf0, 0xa0, 0x30));
            const QRectF box(kActionLeft, row.center().y() - kArrowSize / 2.0 + 1, kArrowSize, kArrowSize);
            PaintArrow(painter, box, pressed, arrow);
            painter.setPen(text);
            const QRect name(kActionLeft + kArrowSize + 8, row.top(), kDelayLeft - kActionLeft - kArrowSize - 16,
                             row.height());
            painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(ToQString(pressed ? pressedText_ : releasedText_),
                                                              Qt::ElideRight, name.width()));
        } else {
            painter.setPen(disabled ? theme::kTextDisabled : theme::kTextDim);
            painter.drawText(QRect(kActionLeft, row.top(), kDelayLeft - kActionLeft - 8, row.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("#%1").arg(item.type));
        }
        // The field covers the pause of the step being edited, so its digits are not drawn
        // underneath.
        if (Editing() && selected)
            continue;
        // A zero pause is drawn dimmed.
        painter.setPen(disabled ? theme::kTextDisabled : (item.delay > 0 ? text : theme::kTextDim));
        painter.drawText(QRect(kDelayLeft, row.top(), std::min(kDelayWidth, width - kDelayLeft), row.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, Digits(item.delay));
    }
    // How far the list is scrolled, when it is longer than the area.
    const int rows = VisibleRows();
    const int count = static_cast<int>(items_.size());
    if (count > rows && GetWidget()->height() > 0) {
        const int height = GetWidget()->height();
        // The thumb height is proportional to the share of rows shown, at least 16 pixels. With
        // height 90, 3 rows and 10 steps, the thumb is 27 pixels, and y runs from 0 to 63 as top_
        // goes from 0 to 7.
        const int thumb = std::max(height * rows / count, 16);
        const int y = (height - thumb) * top_ / std::max(count - rows, 1);
        painter.fillRect(QRect(width - 4, y, 3, thumb), theme::kBorder);
    }
}
