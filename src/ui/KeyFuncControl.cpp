/*
 * Keeps a catalogue of function groups and draws them as a row of tabs above wrapping chips. The
 * layout is recomputed from the widget width on every paint, move and click rather than stored.
 * The marked item is kept as a Place of indices into groups_ and the last picked item as a copy,
 * so replacing the catalogue must translate the first and drops the second. Public calls go
 * through UiCall, while the mouse handlers and Pick work on the state directly and report picks
 * through Notify.
 */
#include "ui/KeyFuncControl.h"

#include "ui/QtText.h"
#include "ui/Theme.h"
#include "ui/UiCall.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kMargin = 14;
constexpr int kTabTop = 10;
constexpr int kTabHeight = 30;
constexpr int kTabGap = 4;
// Chips start 14 pixels below the tab row, at 54; the separator line is drawn in that gap.
constexpr int kChipTop = kTabTop + kTabHeight + 14;
constexpr int kChipHeight = 30;
constexpr int kChipGap = 6;
constexpr int kChipMinWidth = 46;
constexpr int kIconSize = 18;

// Tab titles are bold; TabFontPixels picks the size so that every tab fits the width.
QFont TabFont(int pixels = 13)
{
    QFont font = theme::Font(pixels);
    font.setBold(true);
    return font;
}

} // namespace

KeyFuncControl::KeyFuncControl() = default;

void KeyFuncControl::InitItemInfo(std::vector<Group> groups)
{
    UiCall([&] {
        // The mark is a pair of indices into the old catalogue, so its values are copied out
        // before groups_ is replaced and looked up again afterwards.
        std::optional<Item> checked;
        if (checked_)
            checked = groups_[static_cast<size_t>(checked_->group)].items[static_cast<size_t>(checked_->item)];
        groups_ = std::move(groups);
        checked_.reset();
        picked_.reset();
        hoverTab_ = hoverChip_ = -1;
        // The open group is kept but clamped into the new range: with five groups an open index of
        // 7 becomes 4, and with no groups it becomes 0.
        curGroup_ = std::clamp(curGroup_, 0, std::max(0, static_cast<int>(groups_.size()) - 1));
        if (checked)
            checked_ = Find(checked->value, checked->value2, checked->value3);
        Repaint();
    });
}

std::vector<KeyFuncControl::Group> KeyFuncControl::GetGroups() const
{
    return UiCall([&] { return groups_; });
}

void KeyFuncControl::SetItemDesc(int32_t value, const Text& label)
{
    UiCall([&] {
        for (Group& group : groups_) {
            for (Item& item : group.items) {
                if (item.value == value)
                    item.label = label;
            }
        }
        Repaint();
    });
}

std::optional<KeyFuncControl::Place> KeyFuncControl::Find(int32_t value, int32_t value2, int32_t value3) const
{
    // Searches groups, then items, in order and returns the first item whose three values all
    // match.
    for (size_t g = 0; g < groups_.size(); ++g) {
        const auto& items = groups_[g].items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].value == value && items[i].value2 == value2 && items[i].value3 == value3)
                return Place{static_cast<int>(g), static_cast<int>(i)};
        }
    }
    return std::nullopt;
}

void KeyFuncControl::SetItemCheckByItemData(int32_t value, int32_t value2, int32_t value3)
{
    UiCall([&] {
        checked_.reset();
        // All-zero values stand for no function and are never searched, even if an item carries
        // them.
        if (value != 0 || value2 != 0 || value3 != 0)
            checked_ = Find(value, value2, value3);
        if (checked_)
            curGroup_ = checked_->group;
        Repaint();
    });
}

std::optional<KeyFuncControl::Item> KeyFuncControl::GetCheckedItem() const
{
    return UiCall([&]() -> std::optional<Item> {
        if (!checked_)
            return std::nullopt;
        return groups_[static_cast<size_t>(checked_->group)].items[static_cast<size_t>(checked_->item)];
    });
}

bool KeyFuncControl::GetCurItemData(int32_t& kind, int32_t& value, int32_t& value2, int32_t& value3, Text& label) const
{
    // Only the copy is taken inside UiCall; the out parameters are filled outside it and stay
    // untouched when false is returned.
    const std::optional<Item> item = UiCall([&] { return picked_; });
    if (!item)
        return false;
    kind = item->kind;
    value = item->value;
    value2 = item->value2;
    value3 = item->value3;
    label = item->label;
    return true;
}

int KeyFuncControl::GetGroupCount() const
{
    return UiCall([&] { return static_cast<int>(groups_.size()); });
}

int KeyFuncControl::GetCurGroup() const
{
    return UiCall([&] { return curGroup_; });
}

void KeyFuncControl::SetCurGroup(int group)
{
    UiCall([&] {
        // An out-of-range index, or the group already open, changes nothing and repaints nothing.
        if (group < 0 || group >= static_cast<int>(groups_.size()) || group == curGroup_)
            return;
        curGroup_ = group;
        // Chip indices belong to the group that was open, so the chip hover is dropped.
        hoverChip_ = -1;
        Repaint();
    });
}

bool KeyFuncControl::PerformPick(int32_t value, int32_t value2, int32_t value3)
{
    return UiCall([&] {
        const std::optional<Place> place = Find(value, value2, value3);
        // The lookup comes first, so an unknown item returns false even on a usable picker; in
        // neither false case does a group open.
        if (!place || !CanInteract())
            return false;
        curGroup_ = place->group;
        Pick(*place);
        return true;
    });
}

void KeyFuncControl::Pick(Place place)
{
    // The lParam sent below points at this member copy, not into groups_.
    picked_ = groups_[static_cast<size_t>(place.group)].items[static_cast<size_t>(place.item)];
    Repaint();
    Notify(kNotifyClick, static_cast<WParam>(picked_->value), reinterpret_cast<LParam>(&*picked_));
}

int KeyFuncControl::TabFontPixels() const
{
    // Every tab stays in view: the font shrinks a little on a narrow picker.
    const int room = (GetWidget() ? GetWidget()->width() : 0) - kMargin - TabsLeft();
    // Sizes 13, 12 and 11 are tried in turn, and 10 is used when none fits. Each tab counts its
    // padding on both sides plus one gap, so a gap after the last tab is counted too.
    for (int pixels = 13; pixels > 10; --pixels) {
        const QFontMetrics metrics(TabFont(pixels));
        int width = 0;
        for (const Group& group : groups_)
            width += metrics.horizontalAdvance(ToQString(group.title)) + 2 * TabPadding(pixels) + kTabGap;
        if (width <= room)
            return pixels;
    }
    return 10;
}

int KeyFuncControl::TabsLeft() const
{
    // An icon takes 18 pixels plus a 10-pixel gap before the first tab.
    return kMargin + (Image().IsNull() ? 0 : kIconSize + 10);
}

int KeyFuncControl::TabPadding(int pixels)
{
    // Smaller fonts get narrower padding: 12 pixels on each side at 13 pixels, 8 below that.
    return pixels >= 13 ? 12 : 8;
}

std::vector<QRect> KeyFuncControl::TabRects() const
{
    std::vector<QRect> rects;
    // Uses the same font size and widths as TabFontPixels, so tabs laid out here fit the room it
    // measured.
    const int pixels = TabFontPixels();
    const QFontMetrics metrics(TabFont(pixels));
    int x = TabsLeft();
    for (const Group& group : groups_) {
        const int width = metrics.horizontalAdvance(ToQString(group.title)) + 2 * TabPadding(pixels);
        rects.emplace_back(x, kTabTop, width, kTabHeight);
        x += width + kTabGap;
    }
    return rects;
}

std::vector<QRect> KeyFuncControl::ChipRects(int group) const
{
    std::vector<QRect> rects;
    // An invalid group, such as 0 on an empty catalogue, yields no chips.
    if (group < 0 || group >= static_cast<int>(groups_.size()))
        return rects;
    const QFontMetrics metrics(theme::Font(13));
    const int right = (GetWidget() ? GetWidget()->width() : 0) - kMargin;
    int x = kMargin;
    int y = kChipTop;
    for (const Item& item : groups_[static_cast<size_t>(group)].items) {
        // A chip is its label width plus 22, and at least 46 pixels wide: a 30-pixel label gives
        // 52.
        const int width = std::max(kChipMinWidth, metrics.horizontalAdvance(ToQString(item.label)) + 22);
        // A chip wraps only when it is not the first on its row, so a chip wider than the picker
        // still sits alone on its row, running past the right margin.
        if (x > kMargin && x + width > right) {
            x = kMargin;
            y += kChipHeight + kChipGap;
        }
        rects.emplace_back(x, y, width, kChipHeight);
        x += width + kChipGap;
    }
    return rects;
}

bool KeyFuncControl::LightBackground() const
{
    const QColor back = BkColor();
    // A fully transparent background counts as dark, whatever its colour channels.
    return back.alpha() > 0 && back.lightness() > 128;
}

void KeyFuncControl::OnMouseMove(QPoint pos, bool)
{
    // -1 means nothing is under the pointer; a repaint follows only when either hover changes.
    int tab = -1;
    int chip = -1;
    const std::vector<QRect> tabs = TabRects();
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i].contains(pos))
            tab = static_cast<int>(i);
    }
    const std::vector<QRect> chips = ChipRects(curGroup_);
    for (size_t i = 0; i < chips.size(); ++i) {
        if (chips[i].contains(pos))
            chip = static_cast<int>(i);
    }
    if (tab != hoverTab_ || chip != hoverChip_) {
        hoverTab_ = tab;
        hoverChip_ = chip;
        Repaint();
    }
}

void KeyFuncControl::OnMouseLeave()
{
    if (hoverTab_ != -1 || hoverChip_ != -1) {
        hoverTab_ = hoverChip_ = -1;
        Repaint();
    }
}

void KeyFuncControl::OnMouseRelease(QPoint pos, bool right, bool inside)
{
    // Releases outside the control, right-button releases and releases while the picker cannot be
    // used are all ignored.
    if (!inside || right || !CanInteract())
        return;
    // Tabs are tested before chips; a click on the open group's tab goes through SetCurGroup,
    // which ignores it.
    const std::vector<QRect> tabs = TabRects();
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i].contains(pos)) {
            SetCurGroup(static_cast<int>(i));
            return;
        }
    }
    const std::vector<QRect> chips = ChipRects(curGroup_);
    for (size_t i = 0; i < chips.size(); ++i) {
        if (chips[i].contains(pos)) {
            // Only chips of the open group are hit-tested, so the Place always refers to
            // curGroup_.
            Pick(Place{curGroup_, static_cast<int>(i)});
            return;
        }
    }
}

void KeyFuncControl::Paint(QPainter& painter)
{
    PaintBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool light = LightBackground();
    // On a light background, fixed darker colours replace the theme ones, while the accent and the
    // text on the accent stay the same.
    const QColor text = light ? QColor(0x26, 0x29, 0x31) : theme::kText;
    const QColor dim = light ? QColor(0x6a, 0x6f, 0x7a) : theme::kTextDim;
    const QColor chip = light ? QColor(0xfa, 0xfa, 0xfb) : theme::kSurface;
    const QColor chipHover = light ? QColor(0xe4, 0xf4, 0xfc) : theme::kSurfaceHover;
    const QColor border = light ? QColor(0xc4, 0xc7, 0xce) : theme::kBorder;
    const QColor accent = theme::kAccent;
    const QColor onAccent(0x0b, 0x1a, 0x24);
    const bool enabled = CanInteract();

    // The icon is centred vertically on the tab row: (30 - 18) / 2 puts it 6 pixels below the top
    // of the tabs.
    if (!Image().IsNull())
        Image().Draw(painter, QRect(kMargin, kTabTop + (kTabHeight - kIconSize) / 2, kIconSize, kIconSize), 0);

    // Group tabs; the group holding the marked item carries a dot.
    painter.setFont(TabFont(TabFontPixels()));
    const std::vector<QRect> tabs = TabRects();
    for (size_t i = 0; i < tabs.size(); ++i) {
        const bool current = static_cast<int>(i) == curGroup_;
        // Half-pixel insets put the 1-pixel outline on pixel centres so that it stays crisp.
        const QRectF r = QRectF(tabs[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(current ? QPen(accent, 1) : QPen(border, 1));
        // The open tab is filled with the accent; hover tints only the other tabs.
        painter.setBrush(current ? accent : (static_cast<int>(i) == hoverTab_ ? chipHover : chip));
        painter.drawRoundedRect(r, 15, 15);
        painter.setPen(current ? onAccent : text);
        painter.drawText(tabs[i], Qt::AlignCenter | Qt::TextSingleLine, ToQString(groups_[i].title));
        // The dot is left off the open tab, since its marked chip is visible below.
        if (checked_ && checked_->group == static_cast<int>(i) && !current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(QPointF(r.right() - 7, r.top() + 7), 3.5, 3.5);
        }
    }
    if (QWidget* widget = GetWidget()) {
        painter.setPen(QPen(border, 1));
        // The line lies 7.5 pixels above the chips, on a half pixel so the 1-pixel pen stays
        // sharp.
        painter.drawLine(QPointF(kMargin, kChipTop - 7.5), QPointF(widget->width() - kMargin, kChipTop - 7.5));
    }

    // The functions of the open group.
    painter.setFont(theme::Font(13));
    const std::vector<QRect> chips = ChipRects(curGroup_);
    for (size_t i = 0; i < chips.size(); ++i) {
        const Item& item = groups_[static_cast<size_t>(curGroup_)].items[i];
        const bool marked = checked_ && checked_->group == curGroup_ && checked_->item == static_cast<int>(i);
        // Hover highlighting is suppressed while the picker cannot be used, and dimmed text shows
        // that state.
        const bool hover = static_cast<int>(i) == hoverChip_ && enabled;
        const QRectF r = QRectF(chips[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        // A marked chip is filled with the accent; hover only tints the fill and gives the chip an
        // accent outline.
        painter.setPen(QPen(marked ? accent : (hover ? accent : border), 1));
        painter.setBrush(marked ? accent : (hover ? chipHover : chip));
        painter.drawRoundedRect(r, 5, 5);
        painter.setPen(marked ? onAccent : (enabled ? text : dim));
        painter.drawText(chips[i], Qt::AlignCenter | Qt::TextSingleLine, ToQString(item.label));
    }
}
