/*
 * Joins a Qt top-level widget to its MWindow. Every paint, mouse, resize and close event is
 * forwarded to the owner, and so is every queued WindowMessageEvent. Each queued message counts
 * with the Manager from its construction until its delivery starts or the event is destroyed,
 * whichever comes first.
 */
#include "ui/WindowWidget.h"

#include "ui/EventHandOver.h"

#include "ui/MWindow.h"
#include "ui/Manager.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

QEvent::Type WindowMessageEvent::EventType()
{
    // The type is registered once, on the first call.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowMessageEvent::WindowMessageEvent(uint32_t msg, WParam wParam, LParam lParam)
    : QEvent(EventType()), msg_(msg), wParam_(wParam), lParam_(lParam)
{
    Manager::Instance().CountPostedMessage(1);
}

WindowMessageEvent::~WindowMessageEvent()
{
    // An event destroyed without being delivered still has its count removed; after delivery this
    // does nothing.
    Delivering();
}

void WindowMessageEvent::Delivering()
{
    // counted_ makes the decrement happen at most once per event.
    if (counted_)
        Manager::Instance().CountPostedMessage(-1);
    counted_ = false;
}

WindowWidget::WindowWidget(MWindow& owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), owner_(owner)
{
    // With mouse tracking on, move events arrive even when no button is held.
    setMouseTracking(true);
}

WindowWidget::~WindowWidget()
{
    owner_.WidgetGone();
}

bool WindowWidget::event(QEvent* e)
{
    AcquireHandedOver(e);
    if (e->type() == WindowMessageEvent::EventType()) {
        auto* message = static_cast<WindowMessageEvent*>(e);
        // The message stops counting before WindowProc runs, so a modal loop it opens does not
        // leave it pending.
        message->Delivering();
        owner_.WindowProc(message->Msg(), message->WParameter(), message->LParameter());
        return true;
    }
    return QWidget::event(e);
}

void WindowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    owner_.OnPaint(painter);
}

void WindowWidget::mousePressEvent(QMouseEvent* e)
{
    // The position is given both in widget and in global coordinates, truncated to whole pixels.
    owner_.MousePressed(e->position().toPoint(), e->globalPosition().toPoint(), e->button());
}

void WindowWidget::mouseMoveEvent(QMouseEvent* e)
{
    owner_.MouseMoved(e->position().toPoint(), e->globalPosition().toPoint(), e->buttons());
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* e)
{
    owner_.MouseReleased(e->position().toPoint(), e->button());
}

void WindowWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    owner_.OnResized();
}

void WindowWidget::closeEvent(QCloseEvent* e)
{
    // The window decides itself what closing means (WM_CLOSE), as it would for
    // a posted close.
    e->ignore();
    // The ignored event leaves the widget open; any actual closing is done by WindowProc's
    // handling of kWmClose.
    owner_.WindowProc(kWmClose, 0, 0);
}
