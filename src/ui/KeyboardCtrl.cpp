/*
 * Draws a keyboard from key rectangles scaled into the widget, or from one image, and lights its
 * caps by mode. Keys mode adds marks, the selection outline and a hover tip; in custom mode a
 * click toggles a key's colour; music mode shows the stored colours; and preview mode steps
 * through frames of per-key bytes on a timer. Public calls go through UiCall, change keys_ or the
 * mode state and ask for a repaint of the picture or of single caps. Painting blits two cached
 * layers around lit caps taken from a cache, limited to the region the last paint event exposed.
 */
#include "ui/KeyboardCtrl.h"

#include "ui/QtText.h"
#include "ui/Theme.h"
#include "ui/UiCall.h"

#include <QBasicTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

// Drives the preview: a timer that runs only while the preview plays, and the
// show and hide events of the picture's widget, which start and stop it.
class KeyboardCtrl::PreviewClock : public QObject {
public:
    // The clock holds a reference to its owner, writes the owner's exposed_ region and calls its
    // preview methods.
    explicit PreviewClock(KeyboardCtrl& owner) : owner_(owner) {}

    bool IsActive() const { return timer_.isActive(); }
    int Interval() const { return interval_; }
    void Start(int intervalMs)
    {
        interval_ = intervalMs;
        // A coarse timer may fire slightly off its interval, which a preview tolerates.
        timer_.start(intervalMs, Qt::CoarseTimer, this);
    }
    void Stop() { timer_.stop(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The exposed part of the picture, in its own coordinates, for Paint.
        if (event->type() == QEvent::Paint && watched == owner_.GetWidget())
            owner_.exposed_ = static_cast<QPaintEvent*>(event)->region();
        else if (event->type() == QEvent::Show || event->type() == QEvent::Hide
            || event->type() == QEvent::WindowStateChange)
            owner_.UpdatePreviewClock();
        // Every event still goes on to its target; the filter only watches.
        return QObject::eventFilter(watched, event);
    }
    void timerEvent(QTimerEvent* event) override
    {
        // The QBasicTimer delivers to this object's timerEvent; other timer ids are ignored.
        if (event->timerId() == timer_.timerId())
            owner_.PreviewTick();
    }

private:
    KeyboardCtrl& owner_;
    QBasicTimer timer_;
    int interval_ = 0;
};

namespace {

// The colour of a preview byte: the hue in the high four bits, the level in
// the low four as the colour's alpha; 0 for a dark key.
MColor PreviewColor(uint8_t value)
{
    const int level = value & 0x0F;
    if (level == 0)
        return 0;
    // For 0x4F the hue is 4 * 360 / 16 = 90 degrees and level 15 gives alpha 15 * 17 = 255; for
    // 0x40 the key stays dark.
    const QColor hue = QColor::fromHsv((value >> 4) * 360 / 16, 235, 255);
    return MakeRgb(hue.red(), hue.green(), hue.blue(), level * 17);
}

} // namespace

KeyboardCtrl::KeyboardCtrl() = default;

KeyboardCtrl::~KeyboardCtrl()
{
    if (clock_ && GetWidget())
        GetWidget()->removeEventFilter(clock_.get());
}

void KeyboardCtrl::OnAttached()
{
    // The clock is created only once a widget exists, so UpdatePreviewClock does nothing before
    // attachment.
    clock_ = std::make_unique<PreviewClock>(*this);
    GetWidget()->installEventFilter(clock_.get());
    // Filtering the top-level window as well lets its state changes, such as minimising, reach
    // UpdatePreviewClock.
    if (QWidget* window = GetWidget()->window(); window != GetWidget())
        window->installEventFilter(clock_.get());
}

void KeyboardCtrl::ClearItem()
{
    UiCall([&] {
        // Clearing also drops the hover and both selections, whose codes would no longer name a
        // key; frame_ restarts and the clock stops, since no keys means no frames.
        keys_.clear();
        layersValid_ = false;
        selectedKey_ = kNoKey;
        shownSelection_ = kNoKey;
        hoverKey_ = kNoKey;
        frame_ = 0;
        UpdatePreviewClock();
        Repaint();
    });
}

void KeyboardCtrl::SetKeyboardImage(const Text& image)
{
    UiCall([&] {
        // A loaded image replaces the drawn board in BuildLayers.
        keyboardImage_.Load(image, 1);
        layersValid_ = false;
        Repaint();
    });
}

void KeyboardCtrl::SetWidthAndHeight(int width, int height)
{
    UiCall([&] {
        // Negative sizes are stored as 0, which leaves the board undrawn and makes every CapRect
        // empty.
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        layersValid_ = false;
        Repaint();
    });
}

void KeyboardCtrl::AddKeyItem(const Text& name, const Text& desc, uint32_t code, const MRect& rect,
                              const Text& icon)
{
    UiCall([&] {
        // Adding a key changes how the light data divides into frames, so the preview restarts at
        // frame 0.
        keys_.push_back(KeyItem{name, desc, code, rect, icon, 0, false, {}, {}});
        layersValid_ = false;
        frame_ = 0;
        UpdatePreviewClock();
        Repaint();
    });
}

void KeyboardCtrl::SetLightModeColor(int mode, MColor color)
{
    UiCall([&] {
        lightMode_ = mode;
        lightColor_ = color;
        // The colour overwrites every key's own colour, including those set by SetKeyColor.
        for (KeyItem& key : keys_)
            key.color = color;
        Repaint();
    });
}

void KeyboardCtrl::SetKeyboardCtrlMode(int mode)
{
    UiCall([&] {
        // Setting the same mode again keeps the preview's current frame.
        if (ctrlMode_ == mode)
            return;
        ctrlMode_ = mode;
        frame_ = 0;
        UpdatePreviewClock();
        Repaint();
    });
}

int KeyboardCtrl::GetKeyboardCtrlMode() const
{
    return UiCall([&] { return ctrlMode_; });
}

void KeyboardCtrl::SetLightModeData(std::span<const uint8_t> data)
{
    UiCall([&] {
        // The bytes are copied; they are read frame after frame, each frame holding one byte per
        // key in keys_ order.
        frames_.assign(data.begin(), data.end());
        frame_ = 0;
        UpdatePreviewClock();
        Repaint();
    });
}

void KeyboardCtrl::SetLightSpeed(int speed)
{
    UiCall([&] {
        speed_ = speed;
        UpdatePreviewClock();
    });
}

int KeyboardCtrl::GetLightSpeed() const
{
    return UiCall([&] { return speed_; });
}

int KeyboardCtrl::FrameIntervalMs(int speed)
{
    // A preview needs no more than about ten frames a second.
    return std::clamp(250 - 40 * speed, 90, 250);
}

int KeyboardCtrl::GetPreviewFrameCount() const
{
    // Bytes past the last whole frame are not counted: 10 bytes for 3 keys make 3 frames.
    return UiCall([&] { return keys_.empty() ? 0 : static_cast<int>(frames_.size() / keys_.size()); });
}

int KeyboardCtrl::GetPreviewFrame() const
{
    return UiCall([&] { return frame_; });
}

bool KeyboardCtrl::IsPreviewPlaying() const
{
    return UiCall([&] { return clock_ && clock_->IsActive(); });
}

void KeyboardCtrl::SetKeyColorDisplay(bool on)
{
    UiCall([&] {
        keyColorDisplay_ = on;
        Repaint();
    });
}

bool KeyboardCtrl::IsKeyColorDisplayOn() const
{
    return UiCall([&] { return keyColorDisplay_; });
}

void KeyboardCtrl::SetKeyColor(uint32_t code, MColor color)
{
    UiCall([&] {
        for (size_t i = 0; i < keys_.size(); ++i) {
            // Every key with the code is updated, and only keys whose colour actually changes are
            // repainted.
            if (keys_[i].code == code && keys_[i].color != color) {
                keys_[i].color = color;
                RepaintKey(i);
            }
        }
    });
}

MColor KeyboardCtrl::GetKeyColor(uint32_t code) const
{
    return UiCall([&] {
        for (const KeyItem& key : keys_) {
            if (key.code == code)
                return key.color;
        }
        // An unknown code reads as colour 0.
        return MColor{0};
    });
}

void KeyboardCtrl::ResetAllItemsColor(MColor color)
{
    UiCall([&] {
        for (KeyItem& key : keys_)
            key.color = color;
        Repaint();
    });
}

void KeyboardCtrl::SetEditColor(MColor color)
{
    UiCall([&] { editColor_ = color; });
}

uint32_t KeyboardCtrl::GetSelectedKey() const
{
    return UiCall([&] { return selectedKey_; });
}

void KeyboardCtrl::PerformKeyClick(uint32_t code)
{
    UiCall([&] {
        // Takes the same path as a left click, so custom-mode toggling and the click notification
        // happen too.
        if (CanInteract())
            KeyClicked(code);
    });
}

void KeyboardCtrl::PerformKeyRightClick(uint32_t code)
{
    UiCall([&] {
        if (!CanInteract())
            return;
        auto found = std::find_if(keys_.begin(), keys_.end(), [&](const KeyItem& key) { return key.code == code; });
        // An unknown code selects kNoKey and still notifies; the reported point is then (0, 0),
        // otherwise the centre of the key's cap in widget coordinates.
        selectedKey_ = found == keys_.end() ? kNoKey : code;
        if (ctrlMode_ == kModeKeys)
            SetSelectItem(selectedKey_);
        const QPoint at = found == keys_.end() ? QPoint(0, 0) : CapRect(*found).center().toPoint();
        Notify(kNotifyRightClick, selectedKey_, PackPoint(at.x(), at.y()));
    });
}

void KeyboardCtrl::OnMouseRelease(QPoint pos, bool right, bool inside)
{
    if (!inside)
        return;
    const uint32_t hit = KeyAt(pos);
    // A release on an unusable picture does nothing, while a release that hits no key still
    // selects and notifies kNoKey.
    if (!CanInteract())
        return;
    if (!right) {
        KeyClicked(hit);
        return;
    }
    // The right-clicked key becomes the selected one, as a left click makes it.
    selectedKey_ = hit;
    if (ctrlMode_ == kModeKeys)
        SetSelectItem(hit);
    Notify(kNotifyRightClick, selectedKey_, PackPoint(pos.x(), pos.y()));
}

// Keys are tried in keys_ order, so where caps overlap the earliest added key wins; keys without a
// rect are never hit.
uint32_t KeyboardCtrl::KeyAt(QPoint pos) const
{
    for (const KeyItem& key : keys_) {
        if (!key.rect.IsEmpty() && CapRect(key).contains(QPointF(pos)))
            return key.code;
    }
    return kNoKey;
}

int KeyboardCtrl::IndexOf(uint32_t code) const
{
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].code == code)
            return static_cast<int>(i);
    }
    return -1;
}

void KeyboardCtrl::OnMouseMove(QPoint pos, bool)
{
    // Hover is tracked only in keys mode, where it drives the tip; in any other mode the hover is
    // cleared.
    SetHover(ctrlMode_ == kModeKeys ? KeyAt(pos) : kNoKey);
}

void KeyboardCtrl::OnMouseLeave()
{
    SetHover(kNoKey);
}

void KeyboardCtrl::SetHover(uint32_t code)
{
    if (code == hoverKey_)
        return;
    hoverKey_ = code;
    Repaint();
}

void KeyboardCtrl::PerformHover(uint32_t code)
{
    // A code that names no key clears the hover instead of being stored.
    UiCall([&] { SetHover(IndexOf(code) < 0 ? kNoKey : code); });
}

uint32_t KeyboardCtrl::GetTipShownKey() const
{
    return UiCall([&] {
        const int index = IndexOf(hoverKey_);
        // A tip shows only in keys mode over a key that has tip text, the same conditions Paint
        // and PaintTip use.
        if (ctrlMode_ != kModeKeys || index < 0)
            return kNoKey;
        const KeyItem& key = keys_[static_cast<size_t>(index)];
        return key.tipTitle.empty() && key.tipLine.empty() ? kNoKey : key.code;
    });
}

void KeyboardCtrl::SetKeyCheck(uint32_t code, bool checked)
{
    UiCall([&] {
        for (size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i].code == code && keys_[i].checked != checked) {
                keys_[i].checked = checked;
                RepaintKey(i);
            }
        }
    });
}

bool KeyboardCtrl::IsKeyChecked(uint32_t code) const
{
    return UiCall([&] {
        const int index = IndexOf(code);
        return index >= 0 && keys_[static_cast<size_t>(index)].checked;
    });
}

void KeyboardCtrl::ResetAllItemCheck()
{
    UiCall([&] {
        for (size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i].checked) {
                keys_[i].checked = false;
                RepaintKey(i);
            }
        }
    });
}

void KeyboardCtrl::SetTipKey(uint32_t code, const Text& title, const Text& line)
{
    UiCall([&] {
        for (size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i].code != code)
                continue;
            keys_[i].tipTitle = title;
            keys_[i].tipLine = line;
            RepaintKey(i);
            // The tip box reaches beyond the cap, so the tip of a hovered key needs a full
            // repaint.
            if (code == hoverKey_)
                Repaint();
        }
    });
}

void KeyboardCtrl::ResetTipKey()
{
    UiCall([&] {
        for (KeyItem& key : keys_) {
            key.tipTitle.clear();
            key.tipLine.clear();
        }
        Repaint();
    });
}

void KeyboardCtrl::SetSelectItem(int64_t code)
{
    UiCall([&] {
        // Negative codes and codes of no key both show no selection; only the previous and the new
        // selected caps are repainted.
        const uint32_t shown = code >= 0 && IndexOf(static_cast<uint32_t>(code)) >= 0 ? static_cast<uint32_t>(code) : kNoKey;
        if (shown == shownSelection_)
            return;
        const int before = IndexOf(shownSelection_);
        shownSelection_ = shown;
        if (before >= 0)
            RepaintKey(static_cast<size_t>(before));
        if (const int now = IndexOf(shown); now >= 0)
            RepaintKey(static_cast<size_t>(now));
    });
}

void KeyboardCtrl::KeyClicked(uint32_t code)
{
    auto found = std::find_if(keys_.begin(), keys_.end(), [&](const KeyItem& key) { return key.code == code; });
    selectedKey_ = found == keys_.end() ? kNoKey : code;
    if (ctrlMode_ == kModeKeys)
        SetSelectItem(selectedKey_);
    // In custom mode with colours shown, a click toggles the key between unlit (0) and the edit
    // colour: a lit key of any colour goes dark, and a dark one takes editColor_.
    if (found != keys_.end() && ctrlMode_ == kModeCustom && keyColorDisplay_) {
        found->color = found->color != 0 ? 0 : editColor_;
        RepaintKey(static_cast<size_t>(found - keys_.begin()));
    }
    // The click is reported even for a miss, with kNoKey.
    Notify(kNotifyClick, selectedKey_);
}

bool KeyboardCtrl::OnScreen() const
{
    const QWidget* widget = GetWidget();
    return widget && widget->isVisible() && !widget->window()->isMinimized();
}

void KeyboardCtrl::UpdatePreviewClock()
{
    if (!clock_)
        return;
    // Playing needs preview mode, at least two whole frames and a picture on screen; otherwise the
    // timer stops.
    const bool play = ctrlMode_ == kModePreview && !keys_.empty() && frames_.size() / keys_.size() > 1 && OnScreen();
    if (!play) {
        clock_->Stop();
        return;
    }
    const int interval = FrameIntervalMs(speed_);
    // The timer restarts only when it is stopped or the interval changed, so repeated calls do not
    // push the next tick back.
    if (!clock_->IsActive() || clock_->Interval() != interval)
        clock_->Start(interval);
}

void KeyboardCtrl::PreviewTick()
{
    const size_t count = keys_.size();
    const size_t frames = count == 0 ? 0 : frames_.size() / count;
    // A tick that arrives after the data shrank or the picture left the screen hands over to
    // UpdatePreviewClock, which stops the timer.
    if (frames < 2 || !OnScreen()) {
        UpdatePreviewClock();
        return;
    }
    // The modulo keeps a frame_ left over from longer data in range; with 4 frames, frame 3 goes
    // on to 0.
    const size_t from = static_cast<size_t>(frame_) % frames;
    const size_t to = (from + 1) % frames;
    frame_ = static_cast<int>(to);
    // Only keys whose byte differs between the two frames are repainted.
    for (size_t i = 0; i < count; ++i) {
        if (frames_[from * count + i] != frames_[to * count + i])
            RepaintKey(i);
    }
}

void KeyboardCtrl::RepaintKey(size_t index)
{
    QWidget* widget = GetWidget();
    if (!widget || index >= keys_.size() || keys_[index].rect.IsEmpty())
        return;
    // The area grows by 2 pixels because the selection outline, drawn on the cap's edge with a
    // 2-pixel pen, and its antialiasing reach past the cap.
    widget->update(CapRect(keys_[index]).toAlignedRect().adjusted(-2, -2, 2, 2));
}

MColor KeyboardCtrl::ShownColor(size_t index) const
{
    if (ctrlMode_ == kModePreview) {
        const size_t count = keys_.size();
        // With no keys, or with less than one whole frame, there is nothing to show.
        if (count == 0 || frames_.size() / count == 0)
            return 0;
        // Key i of frame f is byte f * count + i.
        const size_t frame = static_cast<size_t>(frame_) % (frames_.size() / count);
        return PreviewColor(frames_[frame * count + index]);
    }
    if (ctrlMode_ == kModeCustom && keyColorDisplay_)
        return keys_[index].color;
    // The music level is drawn as key colours.
    if (ctrlMode_ == kModeMusic)
        return keys_[index].color;
    // Keys mode, and any mode not handled above, draws no lights.
    return 0;
}

std::vector<KeyboardCtrl::KeyItem> KeyboardCtrl::GetKeyItems() const
{
    return UiCall([&] { return keys_; });
}

Text KeyboardCtrl::GetKeyboardImage() const
{
    return UiCall([&] { return keyboardImage_.File(); });
}

int KeyboardCtrl::GetPictureWidth() const
{
    return UiCall([&] { return width_; });
}

int KeyboardCtrl::GetPictureHeight() const
{
    return UiCall([&] { return height_; });
}

int KeyboardCtrl::GetLightMode() const
{
    return UiCall([&] { return lightMode_; });
}

MColor KeyboardCtrl::GetLightColor() const
{
    return UiCall([&] { return lightColor_; });
}

void KeyboardCtrl::Paint(QPainter& painter)
{
    // Only the exposed part is drawn: a preview frame repaints a few keys.
    // The board and the legends are drawn once into layers; a frame blits
    // them around the lit caps, which are all that is drawn anew.
    const QRegion exposed = std::exchange(exposed_, QRegion());
    PaintBackground(painter);
    BuildLayers();
    // Lights go between the two layers, so legends stay above the lit caps.
    BlitLayer(painter, baseLayer_, exposed);
    PaintLights(painter, exposed);
    BlitLayer(painter, legendLayer_, exposed);
    if (ctrlMode_ == kModeKeys) {
        PaintMarks(painter);
        PaintTip(painter);
    }
}

namespace {

// What a marked key shows of its new function: the keys of a shortcut
// ("Switch windows (Alt+Tab)" shows "Alt+Tab"), else the whole label.
QString ShortLabel(const Text& line, const Text& title)
{
    const QString label = ToQString(line.empty() ? title : line);
    const qsizetype open = label.lastIndexOf(QLatin1Char('('));
    // "Copy (Ctrl+C)" has '(' at index 5 and 13 characters, giving mid(6, 6), "Ctrl+C"; a label
    // that starts with '(' stays whole.
    if (label.endsWith(QLatin1Char(')')) && open > 0)
        return label.mid(open + 1, label.size() - open - 2);
    return label;
}

} // namespace

void KeyboardCtrl::PaintMarks(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont legendFont = theme::Font(8);
    QFont labelFont = theme::Font(11);
    labelFont.setBold(true);
    const QFontMetrics legendMetrics(legendFont);
    const QColor face(0x0e, 0x3a, 0x50);
    const QColor labelColour(0x9b, 0xe4, 0xff);
    for (const KeyItem& key : keys_) {
        const bool selected = key.code == shownSelection_;
        if ((!key.checked && !selected) || key.rect.IsEmpty())
            continue;
        const QRectF cap = CapRect(key).adjusted(1, 1, -1, -1);
        if (key.checked) {
            // A marked key covers its legend: the key's own name small at the
            // top, its new function large below, readable without hovering.
            painter.setPen(QPen(theme::kAccent, 1.6));
            painter.setBrush(face);
            painter.drawRoundedRect(cap, 4, 4);
            const QRectF inner = cap.adjusted(3, 2, -3, -2);
            painter.setFont(legendFont);
            painter.setPen(theme::kTextDim);
            const QRectF top(inner.left(), inner.top(), inner.width(), legendMetrics.height());
            painter.drawText(top, Qt::AlignCenter | Qt::TextSingleLine,
                             legendMetrics.elidedText(ToQString(key.name), Qt::ElideRight, int(inner.width())));
            const QRectF rest(inner.left(), top.bottom(), inner.width(), inner.bottom() - top.bottom());
            const QString label = ShortLabel(key.tipLine, key.tipTitle);
            // The largest size from 11 down to 9 pixels that fits on one
            // line; a longer label takes two lines at 9 pixels.
            QFont fitted = labelFont;
            bool fits = false;
            for (int size = 11; size >= 9 && !fits; --size) {
                fitted.setPixelSize(size);
                fits = QFontMetrics(fitted).horizontalAdvance(label) <= inner.width();
            }
            painter.setFont(fitted);
            painter.setPen(labelColour);
            if (fits) {
                painter.drawText(rest, Qt::AlignCenter | Qt::TextSingleLine, label);
            } else {
                // Keys of a combination break after their "+", pairs after "/".
                QString broken = label;
                // Zero-width spaces after "+" and "/" give the wrapper break points that the label
                // itself lacks.
                broken.replace(QLatin1Char('+'), QStringLiteral("+\u200B"));
                broken.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
                // A label with neither spaces nor such breaks falls back to wrapping anywhere; the
                // clip keeps a label longer than two lines inside the cap.
                const bool words = broken.contains(QLatin1Char(' ')) || broken.contains(QChar(0x200B));
                painter.save();
                painter.setClipRect(rest);
                painter.drawText(rest, Qt::AlignCenter | (words ? Qt::TextWordWrap : Qt::TextWrapAnywhere), broken);
                painter.restore();
            }
        }
        if (selected) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(255, 255, 255, 230), 2.0));
            // The outline is drawn on the full cap, around any mark.
            painter.drawRoundedRect(cap.adjusted(-1, -1, 1, 1), 5, 5);
        }
    }
    painter.restore();
}

QRect KeyboardCtrl::TipRect(const KeyItem& key) const
{
    const QFontMetrics title(theme::Font(13));
    const QFontMetrics line(theme::Font(12));
    // The width is the wider of the two texts plus 24, kept between 90 and 260 pixels; the height
    // fits the title alone or both lines.
    const int width = std::clamp(std::max(title.horizontalAdvance(ToQString(key.tipTitle)),
                                          line.horizontalAdvance(ToQString(key.tipLine))) + 24,
                                 90, 260);
    const int height = key.tipLine.empty() ? title.height() + 14 : title.height() + line.height() + 18;
    const QRectF cap = CapRect(key);
    const QRect area = GetWidget()->rect();
    // Above the key when it fits, else below it; always inside the picture.
    int top = int(cap.top()) - height - 6;
    if (top < area.top() + 2)
        top = int(cap.bottom()) + 6;
    int left = int(cap.center().x()) - width / 2;
    // The max in each upper bound keeps the clamp ordered when the picture is smaller than the
    // tip, which then sticks to the top left.
    left = std::clamp(left, area.left() + 2, std::max(area.left() + 2, area.right() - width - 2));
    top = std::clamp(top, area.top() + 2, std::max(area.top() + 2, area.bottom() - height - 2));
    return QRect(left, top, width, height);
}

void KeyboardCtrl::PaintTip(QPainter& painter) const
{
    const int index = IndexOf(hoverKey_);
    if (index < 0)
        return;
    const KeyItem& key = keys_[static_cast<size_t>(index)];
    if (key.tipTitle.empty() && key.tipLine.empty())
        return;
    const QRect box = TipRect(key);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::kAccent, 1));
    painter.setBrush(QColor(0x12, 0x14, 0x19, 245));
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QFontMetrics titleMetrics(theme::Font(13));
    QFont titleFont = theme::Font(13);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(theme::kAccent);
    const QRect inner = box.adjusted(12, 7, -12, -7);
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     titleMetrics.elidedText(ToQString(key.tipTitle), Qt::ElideRight, inner.width()));
    if (!key.tipLine.empty()) {
        const QFont lineFont = theme::Font(12);
        const QFontMetrics lineMetrics(lineFont);
        painter.setFont(lineFont);
        painter.setPen(theme::kText);
        // The second line is aligned to the bottom of the inner box, below the title.
        painter.drawText(QRect(inner.left(), inner.bottom() - lineMetrics.height() + 1, inner.width(), lineMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         lineMetrics.elidedText(ToQString(key.tipLine), Qt::ElideRight, inner.width()));
    }
    painter.restore();
}

void KeyboardCtrl::BlitLayer(QPainter& painter, const QPixmap& layer, const QRegion& exposed) const
{
    // Part by part: one blit of the whole layer under a clip costs far more
    // than the few small caps a frame changes.
    if (exposed.isEmpty()) {
        painter.drawPixmap(0, 0, layer);
        return;
    }
    // Layers are stored in device pixels, so each part's source is scaled: at ratio 2 the part
    // (10, 10, 20, 20) reads (20, 20, 40, 40).
    const double ratio = layer.devicePixelRatio();
    for (const QRect& part : exposed) {
        const QRectF source(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio);
        painter.drawPixmap(QRectF(part), layer, source);
    }
}

void KeyboardCtrl::OnResized()
{
    // The layers are rebuilt at the next paint, at the widget's new size.
    layersValid_ = false;
}

void KeyboardCtrl::BuildLayers()
{
    QWidget* widget = GetWidget();
    const double ratio = widget->devicePixelRatioF();
    const QSize size = widget->size() * ratio;
    // Checking the size also catches a changed device pixel ratio, which changes the layers' pixel
    // size.
    if (layersValid_ && baseLayer_.size() == size)
        return;
    layersValid_ = true;
    baseLayer_ = QPixmap(size);
    legendLayer_ = QPixmap(size);
    for (QPixmap* layer : {&baseLayer_, &legendLayer_}) {
        layer->setDevicePixelRatio(ratio);
        layer->fill(Qt::transparent);
    }
    QPainter base(&baseLayer_);
    QPainter legends(&legendLayer_);
    base.setRenderHint(QPainter::Antialiasing);
    legends.setRenderHint(QPainter::TextAntialiasing);
    const QRect area = widget->rect();
    if (!keyboardImage_.IsNull()) {
        // The image brings its own caps and legends.
        keyboardImage_.Draw(base, area, 0);
        // With an image, no caps are drawn and the legend layer stays transparent.
        return;
    }
    if (width_ <= 0 || height_ <= 0 || area.isEmpty())
        return;
    base.setPen(Qt::NoPen);
    base.setBrush(theme::kPanel);
    base.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const double scale = std::min(area.width() / double(width_), area.height() / double(height_));
    // The legend font follows the board scale: scale 0.5 gives 5, raised to 7 pixels, and scale 2
    // gives 22, lowered to 13.
    legends.setFont(theme::Font(std::clamp(int(scale * 11), 7, 13)));
    const QColor shadow(0, 0, 0, 110);
    for (const KeyItem& key : keys_) {
        if (key.rect.IsEmpty())
            continue;
        const QRectF cap = CapRect(key);
        base.setPen(QPen(theme::kBorder, 1));
        base.setBrush(theme::kSurface);
        base.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        // A soft shadow keeps light legends readable on brightly lit caps.
        const QString legend =
            legends.fontMetrics().elidedText(ToQString(key.name), Qt::ElideRight, int(cap.width()) - 6);
        const QRectF box = cap.adjusted(3, 2, -3, -2);
        legends.setPen(shadow);
        // The shadow is the same text one pixel lower, drawn first so the legend covers it.
        legends.drawText(box.translated(0, 1), Qt::AlignCenter | Qt::TextSingleLine, legend);
        legends.setPen(theme::kText);
        legends.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, legend);
    }
}

QRectF KeyboardCtrl::CapRect(const KeyItem& key) const
{
    const QRect area = GetWidget()->rect();
    if (width_ <= 0 || height_ <= 0 || area.isEmpty())
        return QRectF();
    // One scale for both axes keeps the caps square; the board is centred.
    const double scale = std::min(area.width() / double(width_), area.height() / double(height_));
    // A 1000 by 400 board in a 500 by 300 widget gets scale 0.5 and origin (0, 50); a key at (100,
    // 20) with width 50 becomes a cap at (50, 60), 25 pixels wide.
    const QPointF origin((area.width() - width_ * scale) / 2, (area.height() - height_ * scale) / 2);
    const MRect& r = key.rect;
    return QRectF(origin.x() + r.left * scale, origin.y() + r.top * scale, r.Width() * scale, r.Height() * scale);
}

void KeyboardCtrl::PaintLights(QPainter& painter, const QRegion& exposed) const
{
    const bool everything = exposed.isEmpty();
    // The device's pixel ratio is passed on so that cached caps are drawn at the device's
    // resolution.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const KeyItem& key = keys_[i];
        if (key.rect.IsEmpty())
            continue;
        const MColor shown = ShownColor(i);
        if (shown == 0)
            continue;
        const QRect face = CapRect(key).adjusted(1, 1, -1, -1).toRect();
        // A cap is skipped when its face, grown by a 1-pixel margin, misses every exposed part.
        if (face.isEmpty() || (!everything && !exposed.intersects(face.adjusted(-1, -1, 1, 1))))
            continue;
        painter.drawPixmap(face.topLeft(), LitCap(face.size(), shown, ratio));
    }
}

const QPixmap& KeyboardCtrl::LitCap(QSize size, MColor color, double ratio) const
{
    // Drawing a rounded cap costs far more than blitting it, so each size and
    // colour is drawn once; a preview uses a few dozen of them.
    const uint64_t id = (uint64_t(size.width() & 0xFFFF) << 48) | (uint64_t(size.height() & 0xFFFF) << 32) | color;
    if (auto found = litCaps_.find(id); found != litCaps_.end())
        return found->second;
    // The whole cache is dropped at 1024 pictures rather than evicting single entries.
    if (litCaps_.size() >= 1024)
        litCaps_.clear();
    QPixmap cap(size * ratio);
    cap.setDevicePixelRatio(ratio);
    cap.fill(Qt::transparent);
    QPainter painter(&cap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor light = QColor::fromRgba(color);
    const double level = light.alphaF();
    // Light shines up around the cap and through it, so the legend stays
    // readable on any colour.
    QColor fill = light;
    // A full-level colour (alpha 255) fills at 0.62 opacity with an opaque edge; a level-1 preview
    // colour (alpha 17) fills at about 0.15 with an edge of about 0.53.
    fill.setAlphaF(0.12 + 0.5 * level);
    QColor edge = light;
    edge.setAlphaF(0.5 + 0.5 * level);
    painter.setPen(QPen(edge, 2.0));
    painter.setBrush(fill);
    // The 1-pixel inset keeps the 2-pixel pen inside the pixmap.
    painter.drawRoundedRect(QRectF(0, 0, size.width(), size.height()).adjusted(1, 1, -1, -1), 4, 4);
    painter.end();
    return litCaps_.emplace(id, std::move(cap)).first->second;
}
