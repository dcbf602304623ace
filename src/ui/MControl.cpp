/*
 * Gives every control its base behaviour. Attach records the dialog, id, parent, text and
 * rectangle, creates the ControlWidget and places it; the destructor undoes these links. Every
 * rect_ uses the same origin as its parent's, and ApplyGeometry turns it into an offset from the
 * parent before sizing the widget and then its children. Public setters and getters go through
 * UiCall, and clicks end as notifications sent to the dialog with the control's id.
 */
#include "ui/MControl.h"

#include "ui/ControlWidget.h"
#include "ui/MDialog.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QPainter>

#include <algorithm>

MControl::MControl() = default;

MControl::~MControl()
{
    // Unregisters from the dialog's animation list, leaves the parent's child list and orphans the
    // children, so that none of these lists keeps a pointer to the destroyed control.
    if (dialog_)
        dialog_->RemoveAnimated(this);
    if (parent_)
        std::erase(parent_->children_, this);
    for (MControl* child : children_)
        child->parent_ = nullptr;
    if (widget_) {
        widget_->Detach();
        delete widget_.data();
    }
}

void MControl::Attach(MDialog& dialog, int id, MControl* parent, const MRect& rect, const Text& text)
{
    dialog_ = &dialog;
    id_ = id;
    parent_ = parent;
    text_ = text;
    rect_ = rect;
    // A child control's widget becomes a child of the parent control's widget, so it moves and
    // hides with it; top-level controls sit on the dialog's widget.
    QWidget* parentWidget = parent ? parent->GetWidget() : dialog.GetWidget();
    widget_ = new ControlWidget(*this, parentWidget);
    if (parent)
        parent->children_.push_back(this);
    // OnAttached runs before the first placement, so a subclass is set up before OnResized sees
    // the size.
    OnAttached();
    ApplyGeometry();
    widget_->setVisible(visible_);
}

QWidget* MControl::GetWidget() const
{
    return widget_.data();
}

void MControl::ApplyGeometry()
{
    if (!widget_)
        return;
    int left = rect_.left;
    int top = rect_.top;
    // Widgets are placed relative to their parent widget, so the parent's corner is subtracted: a
    // child at (120, 40) inside a parent at (100, 30) lands at (20, 10).
    if (parent_) {
        left -= parent_->rect_.left;
        top -= parent_->rect_.top;
    }
    // An inverted rectangle gives a zero size rather than a negative one.
    widget_->setGeometry(left, top, std::max(rect_.Width(), 0), std::max(rect_.Height(), 0));
    OnResized();
    // Children are placed again because their offsets depend on this control's rect_.
    for (MControl* child : children_)
        child->ApplyGeometry();
}

void MControl::SetRect(const MRect& rect)
{
    UiCall([&] {
        rect_ = rect;
        ApplyGeometry();
    });
}

void MControl::SetRect(int left, int top, int right, int bottom)
{
    SetRect(MRect{left, top, right, bottom});
}

MRect MControl::GetRect() const
{
    return UiCall([&] { return rect_; });
}

void MControl::SetVisible(bool visible)
{
    UiCall([&] {
        visible_ = visible;
        if (widget_)
            widget_->setVisible(visible);
    });
}

bool MControl::IsVisible() const
{
    return UiCall([&] { return visible_; });
}

void MControl::SetEnabled(bool enabled)
{
    UiCall([&] {
        enabled_ = enabled;
        if (widget_)
            widget_->setEnabled(enabled);
    });
}

bool MControl::IsEnabled() const
{
    return UiCall([&] { return enabled_; });
}

void MControl::SetText(const Text& text)
{
    UiCall([&] {
        text_ = text;
        Repaint();
    });
}

Text MControl::GetText() const
{
    return UiCall([&] { return text_; });
}

void MControl::SetTooltip(const Text& tooltip)
{
    UiCall([&] {
        tooltip_ = tooltip;
        if (widget_)
            widget_->setToolTip(ToQString(tooltip));
    });
}

Text MControl::GetTooltip() const
{
    return UiCall([&] { return tooltip_; });
}

void MControl::SetImage(const Text& file, int states)
{
    UiCall([&] {
        // A states count of 0 or less takes the subclass's default, e.g. 4 for buttons and combo
        // boxes.
        image_.Load(file, states > 0 ? states : DefaultImageStates());
        OnImageChanged();
        Repaint();
    });
}

Text MControl::GetImage() const
{
    return UiCall([&] { return image_.File(); });
}

void MControl::SetBkColor(MColor color)
{
    UiCall([&] {
        bkColor_ = color;
        Repaint();
    });
}

// Both arguments are ignored; the whole control is repainted.
void MControl::UpdateControl(int, int)
{
    UiCall([&] { Repaint(); });
}

void MControl::SetFocus()
{
    UiCall([&] {
        if (widget_)
            widget_->setFocus(Qt::OtherFocusReason);
    });
}

bool MControl::HasFocus() const
{
    return UiCall([&] { return widget_ && widget_->hasFocus(); });
}

void MControl::AddMTimer()
{
    UiCall([&] {
        if (dialog_)
            dialog_->AddAnimated(this);
    });
}

void MControl::RemoveMTimer()
{
    UiCall([&] {
        if (dialog_)
            dialog_->RemoveAnimated(this);
    });
}

bool MControl::CanInteract() const
{
    // QWidget::isEnabled is false inside a disabled parent too, so disabling a parent also blocks
    // its children.
    return widget_ && widget_->isEnabled();
}

void MControl::PerformClick()
{
    UiCall([&] {
        if (!CanInteract())
            return;
        // The subclass reacts before the repaint and the notification, so the dialog sees the
        // updated state.
        OnClicked();
        Repaint();
        Notify(kNotifyClick);
    });
}

void MControl::PerformRightClick(int x, int y)
{
    UiCall([&] {
        // The point goes out unpacked: x as wParam and y as lParam.
        if (CanInteract())
            Notify(kNotifyRightClick, static_cast<WParam>(x), y);
    });
}

void MControl::OnMouseRelease(QPoint pos, bool right, bool inside)
{
    // A release outside the control, as after dragging off it, does nothing.
    if (!inside)
        return;
    if (right)
        PerformRightClick(pos.x(), pos.y());
    else
        PerformClick();
}

LResult MControl::Notify(int code, WParam wParam, LParam lParam)
{
    // Without a dialog, that is before Attach, a notification goes nowhere and returns 0.
    return dialog_ ? dialog_->SendNotification(id_, code, wParam, lParam) : 0;
}

void MControl::Repaint()
{
    if (widget_)
        widget_->update();
}

theme::State MControl::CurrentState() const
{
    // Disabled wins over pressed, and pressed wins over hovered.
    if (!widget_ || !widget_->isEnabled())
        return theme::kDisabled;
    if (widget_->IsPressed())
        return theme::kPressed;
    if (widget_->IsHovered())
        return theme::kHover;
    return theme::kNormal;
}

void MControl::PaintBackground(QPainter& painter) const
{
    // A colour with zero alpha means no background is painted.
    if (qAlpha(bkColor_) != 0 && widget_)
        painter.fillRect(widget_->rect(), BkColor());
}
