/*
 * Draws a list of fixed-height rows in a Qt popup window and turns mouse moves and releases into a
 * hovered row and a pick. Popup sizes the window to its entries, creating it the first time and
 * moving it afterwards. A release over a row goes through PerformChoose, which hides the window
 * before handing the index to the subclass's OnChoose. hover_ is reset whenever the entries change
 * or the list reopens.
 */
#include "ui/PopupListWnd.h"

#include "ui/QtText.h"
#include "ui/Theme.h"
#include "ui/UiCall.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kRowHeight = 30;
constexpr int kPadding = 4;
constexpr int kTextInset = 14;

} // namespace

PopupListWnd::PopupListWnd(Text title) : title_(std::move(title)) {}

void PopupListWnd::SetEntries(std::vector<Text> entries)
{
    entries_ = std::move(entries);
    hover_ = -1;
}

int PopupListWnd::ExtraWindowFlags() const
{
    // Qt::Popup makes Qt close the window on a click outside it.
    return Qt::Popup | Qt::NoDropShadowWindowHint;
}

void PopupListWnd::Popup(int x, int y, int minWidth)
{
    UiCall([&] {
        const QFontMetrics metrics(theme::Font());
        // Example: three entries, minWidth 0 and a widest text of 80 px give a width of 80 + 28 =
        // 108 and a height of 3 * 30 + 8 = 98.
        int width = minWidth;
        for (const Text& entry : entries_)
            width = std::max(width, metrics.horizontalAdvance(ToQString(entry)) + 2 * kTextInset);
        const int height = static_cast<int>(entries_.size()) * kRowHeight + 2 * kPadding;
        if (IsCreated())
            MoveWindow(x, y, width, height);
        else
            Create(Owner(), title_, x, y, width, height);
        hover_ = -1;
        ShowWindow(kSwShow);
        BringToFront();
    });
}

void PopupListWnd::Close()
{
    UiCall([&] { ShowWindow(kSwHide); });
}

void PopupListWnd::PerformChoose(int index)
{
    UiCall([&] {
        if (index < 0 || index >= static_cast<int>(entries_.size()))
            return;
        ShowWindow(kSwHide);
        OnChoose(index);
    });
}

int PopupListWnd::EntryAt(int y) const
{
    // Example: y = 40 gives (40 - 4) / 30 = row 1. Division truncates toward zero, so without the
    // y < kPadding test a y from -25 to 3 would map to row 0. A y past the last row gives -1.
    const int row = (y - kPadding) / kRowHeight;
    if (y < kPadding || row >= static_cast<int>(entries_.size()))
        return -1;
    return row;
}

void PopupListWnd::OnMouseMove(int, int y)
{
    const int row = EntryAt(y);
    // Repaints only when the hovered row changes.
    if (row != hover_) {
        hover_ = row;
        GetWidget()->update();
    }
}

void PopupListWnd::OnMouseRelease(int x, int y, bool right)
{
    // A release in the padding gives -1, which PerformChoose ignores.
    if (right || !GetWidget()->rect().contains(x, y))
        return;
    PerformChoose(EntryAt(y));
}

void PopupListWnd::OnPaint(QPainter& painter)
{
    const QRect area = GetWidget()->rect();
    painter.fillRect(area, theme::kPanel);
    painter.setPen(theme::kBorder);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setFont(theme::Font());
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        // Rows start at x = 1 and are 2 px narrower than the window, so the border line stays
        // visible.
        const QRect row(1, kPadding + i * kRowHeight, area.width() - 2, kRowHeight);
        if (i == hover_) {
            painter.fillRect(row, theme::kSurfaceHover);
            painter.fillRect(QRect(row.left(), row.top(), 3, row.height()), theme::kAccent);
        }
        painter.setPen(i == hover_ ? QColor(Qt::white) : theme::kText);
        const QRect textArea = row.adjusted(kTextInset, 0, -kTextInset, 0);
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(ToQString(entries_[i]), Qt::ElideRight,
                                                          textArea.width()));
    }
}
