/*
 * Wraps a frameless top-level WindowWidget and forwards its mouse input, timers and posted
 * messages to virtual handlers; public calls run through UiCall. TakeApart deletes the widget at
 * once. DestroyWindow does so only when no modal loop is nested in the window; otherwise it ends
 * those loops and retries from the event queue until none remains. WidgetGone clears the post
 * target, unregisters the window and stops its timers. ShowModal and EndModal share modalLoop_,
 * modalResult_ and endRequested_, so an EndModal that comes before ShowModal still ends it at
 * once.
 */
#include "ui/MWindow.h"

#include "ui/EventHandOver.h"

#include "ui/Manager.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"
#include "ui/WindowWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

MWindow::MWindow() = default;

MWindow::~MWindow()
{
    // The object goes now: whatever still runs nested in it, the window goes too.
    DestroyWindowAtOnce();
}

bool MWindow::Create(MWindow* parent, const Text& caption, int x, int y, int width, int height)
{
    return UiCall([&] {
        // A second Create on a live window fails without touching its state.
        if (widget_)
            return false;
        parent_ = parent;
        title_ = caption;
        // Clears any end request left from an earlier life of the object, so the first ShowModal
        // waits.
        endRequested_ = false;
        modalResult_ = 0;
        QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
        const auto flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowFlags(ExtraWindowFlags());
        auto* widget = new WindowWidget(*this, parentWidget, flags);
        widget->setWindowTitle(ToQString(caption));
        widget->setGeometry(x, y, width, height);
        widget_ = widget;
        {
            // postTarget_ is set under postMutex_ because PostMessage reads it from other threads
            // without UiCall.
            std::lock_guard lock(postMutex_);
            postTarget_ = widget;
        }
        // Registered with Manager, which FindByTitle searches, before OnCreated runs.
        Manager::Instance().AddWindow(this);
        OnCreated();
        return true;
    });
}

void MWindow::DestroyWindow()
{
    UiCall([&] {
        if (!widget_)
            return;
        ModalLoops& loops = Manager::Instance().Loops();
        // With no loop nested in this window, the widget can go at once.
        if (!loops.RunsNestedIn(*this)) {
            TakeApart();
            return;
        }
        // The code below those loops still uses this window when they return.
        destroyDeferred_ = true;
        loops.EndNestedIn(*this);
        if (modalLoop_)
            EndModal(0);
        if (!destroyRetry_)
            destroyRetry_ = std::make_unique<QObject>();
        // The retry runs after the current loops unwind; if loops are still nested it defers
        // again. With destroyRetry_ as context, a queued retry is dropped if the object is deleted
        // first.
        QMetaObject::invokeMethod(destroyRetry_.get(), [this] { DestroyWindow(); }, Qt::QueuedConnection);
    });
}

void MWindow::DestroyWindowAtOnce()
{
    UiCall([&] { TakeApart(); });
}

void MWindow::TakeApart()
{
    // Cleared even when there is no widget, so IsBeingDestroyed returns false afterwards.
    destroyDeferred_ = false;
    closing_ = false;
    if (!widget_)
        return;
    if (modalLoop_)
        EndModal(0);
    // destroying_ stays set across the delete, so WidgetGone, if reached during it, does not run
    // OnDestroying a second time.
    destroying_ = true;
    OnDestroying();
    StopTimers();
    delete widget_.data();
    destroying_ = false;
}

bool MWindow::IsBeingDestroyed() const
{
    return UiCall([&] {
        // Walks up through the parents: a closing parent blocks modal loops in all its children.
        for (const MWindow* at = this; at; at = at->parent_) {
            if (at->destroyDeferred_ || at->closing_)
                return true;
        }
        return false;
    });
}

void MWindow::BeginClosing()
{
    UiCall([&] { closing_ = true; });
}

void MWindow::WidgetGone()
{
    // A child window's widget goes with its parent's when the parent is
    // destroyed first: the window is taken apart now, while its controls'
    // widgets still exist, as DestroyWindow would.
    if (!destroying_) {
        destroying_ = true;
        OnDestroying();
        destroying_ = false;
    }
    {
        std::lock_guard lock(postMutex_);
        postTarget_ = nullptr;
    }
    Manager::Instance().RemoveWindow(this);
    // A loop still running is quit and marked ending, so ShowModal returns with the last result
    // set.
    if (modalLoop_) {
        modalLoop_->quit();
        Manager::Instance().Loops().MarkEnding(this);
    }
    StopTimers();
    manualDrag_ = false;
}

void MWindow::StopTimers()
{
    // Deleted later: a timer's own expiry may be what closes the window.
    for (auto& [id, timer] : timers_) {
        timer->stop();
        timer.release()->deleteLater();
    }
    timers_.clear();
    // Subtracts all of this window's zero-interval timers from Manager's count at once, keeping it
    // balanced with SetZeroTimer.
    Manager::Instance().CountZeroTimers(-static_cast<int>(zeroTimers_.size()));
    zeroTimers_.clear();
}

void MWindow::SetZeroTimer(int id, bool zero)
{
    const bool was = zeroTimers_.count(id) != 0;
    // Only transitions change the count: setting id 5 to zero twice adds 1 once, and killing it
    // subtracts 1.
    if (was == zero)
        return;
    if (zero)
        zeroTimers_.insert(id);
    else
        zeroTimers_.erase(id);
    Manager::Instance().CountZeroTimers(zero ? 1 : -1);
}

bool MWindow::IsCreated() const
{
    return UiCall([&] { return !widget_.isNull(); });
}

void MWindow::CenterWindow()
{
    UiCall([&] {
        if (!widget_)
            return;
        QRect area;
        // Centres over the parent's frame geometry, or else over the primary screen's available
        // area.
        if (parent_ && parent_->GetWidget())
            area = parent_->GetWidget()->frameGeometry();
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        else
            return;
        const QSize size = widget_->size();
        // Example: a 400 by 300 window over a parent at (100, 100) sized 800 by 600 goes to (300,
        // 250).
        widget_->move(area.left() + (area.width() - size.width()) / 2,
                      area.top() + (area.height() - size.height()) / 2);
    });
}

void MWindow::MoveWindow(int x, int y, int width, int height)
{
    UiCall([&] {
        if (widget_)
            widget_->setGeometry(x, y, width, height);
    });
}

MRect MWindow::GetWindowRect() const
{
    return UiCall([&] {
        if (!widget_)
            return MRect{};
        const QRect r = widget_->geometry();
        // Right and bottom are left + width and top + height, one past QRect::right and
        // QRect::bottom.
        return MRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    });
}

int MWindow::GetClientWidth() const
{
    return UiCall([&] { return widget_ ? widget_->width() : 0; });
}

int MWindow::GetClientHeight() const
{
    return UiCall([&] { return widget_ ? widget_->height() : 0; });
}

void MWindow::SetTopMost(bool topMost)
{
    UiCall([&] {
        // Returns early when the flag already matches, so the window is not hidden needlessly.
        if (!widget_ || widget_->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost)
            return;
        const bool visible = widget_->isVisible();
        widget_->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
        // Changing window flags hides a widget; show it again as it was.
        if (visible)
            widget_->show();
    });
}

int MWindow::ShowModal()
{
    return UiCall([&] {
        if (!widget_ || modalLoop_ || IsBeingDestroyed())
            return -1;
        // An EndModal that came before this call ends it here with that result, without showing
        // the window.
        if (endRequested_) {
            endRequested_ = false;
            return modalResult_;
        }
        const bool blocksParent = parent_ != nullptr && parent_->GetWidget() != nullptr;
        // Qt applies a change of modality only when the window is next shown, so the widget is
        // hidden first and shown again below.
        if (blocksParent) {
            widget_->hide();
            widget_->setWindowModality(Qt::WindowModal);
        }
        if (!widget_->isVisible())
            ShowWindow(kSwShow);
        QEventLoop loop;
        modalLoop_ = &loop;
        // A loop quit by WidgetGone sets no result, so it returns 0.
        modalResult_ = 0;
        ModalLoops& loops = Manager::Instance().Loops();
        loops.Enter(this, nullptr);
        loop.exec(QEventLoop::DialogExec);
        loops.Leave(this, nullptr);
        modalLoop_ = nullptr;
        endRequested_ = false;
        // widget_ is a QPointer and is null here if the window was destroyed while the loop ran;
        // modality is then left alone.
        if (widget_ && blocksParent) {
            const bool visible = widget_->isVisible();
            widget_->hide();
            widget_->setWindowModality(Qt::NonModal);
            if (visible)
                widget_->show();
        }
        return modalResult_;
    });
}

void MWindow::EndModal(int result)
{
    UiCall([&] {
        modalResult_ = result;
        // Outside a running loop, the end is kept for the next ShowModal.
        if (modalLoop_) {
            modalLoop_->quit();
            Manager::Instance().Loops().MarkEnding(this);
        } else
            endRequested_ = true;
        if (widget_)
            widget_->hide();
    });
}

bool MWindow::IsModal() const
{
    return UiCall([&] { return modalLoop_ != nullptr; });
}

void MWindow::ShowWindow(int cmd)
{
    UiCall([&] {
        if (!widget_)
            return;
        switch (cmd) {
        case kSwHide:
            widget_->hide();
            break;
        case kSwShowNormal:
        case kSwRestore:
            // Clears only the minimised bit, keeping any maximised state.
            widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
            widget_->show();
            break;
        case kSwMinimize:
            widget_->showMinimized();
            break;
        // kSwShow and any unlisted command just show the window.
        default:
            widget_->show();
            break;
        }
    });
}

void MWindow::BringToFront()
{
    UiCall([&] {
        if (!widget_)
            return;
        if (widget_->isMinimized())
            widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
        widget_->show();
        widget_->raise();
        widget_->activateWindow();
        // A Wayland compositor decides itself whether a window may come
        // forward; where it refuses, the window asks for attention instead.
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            QApplication::alert(widget_);
    });
}

void MWindow::EnableWindow(bool enable)
{
    UiCall([&] {
        if (widget_)
            widget_->setEnabled(enable);
    });
}

bool MWindow::SetIcon(const Text& imageFile)
{
    return UiCall([&] {
        // The image is read before the widget is checked; an unreadable file or a missing window
        // gives false and leaves the icon unchanged.
        const QPixmap image(ToQString(imageFile));
        if (!widget_ || image.isNull())
            return false;
        widget_->setWindowIcon(QIcon(image));
        return true;
    });
}

bool MWindow::IsWindowEnabled() const
{
    return UiCall([&] { return widget_ && widget_->isEnabled(); });
}

bool MWindow::IsWindowVisible() const
{
    return UiCall([&] { return widget_ && widget_->isVisible(); });
}

bool MWindow::IsMinimized() const
{
    return UiCall([&] { return widget_ && widget_->isMinimized(); });
}

void MWindow::SetTimer(int id, int ms)
{
    UiCall([&] {
        if (!widget_)
            return;
        // A 0 ms timer fires whenever the event queue is empty; such timers are counted with
        // Manager.
        SetZeroTimer(id, ms == 0);
        auto& timer = timers_[id];
        // Setting an id again reuses its QTimer and restarts it with the new interval.
        if (!timer) {
            timer = std::make_unique<QTimer>();
            QObject::connect(timer.get(), &QTimer::timeout,
                             [this, id] { WindowProc(kWmTimer, static_cast<WParam>(id), 0); });
        }
        timer->start(ms);
    });
}

void MWindow::KillTimer(int id)
{
    UiCall([&] {
        // Deleted later: the kill may come from the timer's own expiry.
        const auto it = timers_.find(id);
        // Unknown ids are ignored.
        if (it == timers_.end())
            return;
        it->second->stop();
        it->second.release()->deleteLater();
        timers_.erase(it);
        SetZeroTimer(id, false);
    });
}

void MWindow::PostMessage(uint32_t msg, WParam wParam, LParam lParam)
{
    std::lock_guard lock(postMutex_);
    // Messages posted before Create, or after WidgetGone cleared the target, are dropped.
    if (!postTarget_)
        return;
    auto* event = new WindowMessageEvent(msg, wParam, lParam);
    ReleaseForHandOver(event);
    // postEvent takes ownership of the event and delivers it on the widget's thread.
    QCoreApplication::postEvent(postTarget_, event);
}

LResult MWindow::SendMessage(uint32_t msg, WParam wParam, LParam lParam)
{
    // Runs WindowProc synchronously; the result is 0 when there is no window.
    return UiCall([&] { return widget_ ? WindowProc(msg, wParam, lParam) : 0; });
}

LResult MWindow::WindowProc(uint32_t msg, WParam wParam, LParam)
{
    if (msg == kWmClose)
        EndModal(static_cast<int>(wParam));
    return 0;
}

void MWindow::StartWindowDrag()
{
    UiCall([&] {
        if (!widget_)
            return;
        QWindow* handle = widget_->windowHandle();
        // startSystemMove returns false where the window system offers no move; the window then
        // follows the mouse itself.
        if (handle && handle->startSystemMove())
            return;
        manualDrag_ = true;
        // Example: a press at global (500, 300) with the window at (400, 250) gives offset (100,
        // 50); a move to (520, 310) puts the window at (420, 260).
        dragOffset_ = pressGlobal_ - widget_->pos();
    });
}

void MWindow::MousePressed(QPoint pos, QPoint global, int button)
{
    pressGlobal_ = global;
    OnMousePress(pos.x(), pos.y(), button == Qt::RightButton);
}

void MWindow::MouseMoved(QPoint pos, QPoint global, int buttons)
{
    if (manualDrag_ && widget_) {
        // If the left button is no longer down, the release was missed and the manual drag ends
        // here.
        if (buttons & Qt::LeftButton)
            widget_->move(global - dragOffset_);
        else
            manualDrag_ = false;
    }
    OnMouseMove(pos.x(), pos.y());
}

void MWindow::MouseReleased(QPoint pos, int button)
{
    if (button == Qt::LeftButton)
        manualDrag_ = false;
    OnMouseRelease(pos.x(), pos.y(), button == Qt::RightButton);
}

QWidget* MWindow::GetWidget() const
{
    return widget_.data();
}

Text MWindow::GetTitle() const
{
    return title_;
}

MWindow* MWindow::FindByTitle(const Text& title)
{
    // Searches the registry that Create fills and WidgetGone empties.
    return Manager::Instance().FindWindowByTitle(title);
}
