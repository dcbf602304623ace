/*
 * Forwards a Qt widget's painting, mouse and wheel events to its MControl and keeps the hover and
 * pressed flags. Every handler first checks owner_, which Detach sets to null. Mouse handlers
 * ignore the event when the control does not take the mouse, so Qt passes it to the parent. Only
 * the left button changes pressed_, and each such change schedules a repaint.
 */
#include "ui/ControlWidget.h"

#include "ui/MControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

ControlWidget::ControlWidget(MControl& owner, QWidget* parent) : QWidget(parent), owner_(&owner)
{
    // Move events then arrive with no button held, which hover tracking needs.
    setMouseTracking(true);
}

void ControlWidget::paintEvent(QPaintEvent*)
{
    if (!owner_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    owner_->Paint(painter);
}

void ControlWidget::mousePressEvent(QMouseEvent* e)
{
    if (!owner_ || !owner_->TakesMouse()) {
        e->ignore();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
    owner_->OnMousePress(e->position().toPoint(), e->button() == Qt::RightButton);
}

void ControlWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (!owner_ || !owner_->TakesMouse()) {
        e->ignore();
        return;
    }
    owner_->OnMouseMove(e->position().toPoint(), (e->buttons() & Qt::LeftButton) != 0);
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (!owner_ || !owner_->TakesMouse()) {
        e->ignore();
        return;
    }
    // This must be measured before the call, because the control may close its dialog inside it.
    const bool inside = rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        pressed_ = false;
        update();
    }
    // The control may close its dialog from here; touch nothing afterwards.
    owner_->OnMouseRelease(e->position().toPoint(), e->button() == Qt::RightButton, inside);
}

void ControlWidget::wheelEvent(QWheelEvent* e)
{
    // Only the vertical wheel angle is passed on.
    if (owner_)
        owner_->OnWheel(e->angleDelta().y());
}

void ControlWidget::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    if (!owner_ || owner_->HoverChangesLook())
        update();
}

void ControlWidget::leaveEvent(QEvent*)
{
    hovered_ = false;
    if (owner_)
        owner_->OnMouseLeave();
    if (!owner_ || owner_->HoverChangesLook())
        update();
}

void ControlWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // A control disabled during a press would otherwise keep looking pressed.
        pressed_ = false;
        update();
    }
}
