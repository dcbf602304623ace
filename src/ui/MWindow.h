#pragma once

#include "base/Text.h"
#include "ui/Types.h"

#include <QPoint>
#include <QPointer>

#include <map>
#include <memory>
#include <mutex>
#include <set>

class QEventLoop;
class QObject;
class QPainter;
class QTimer;
class QWidget;
class WindowWidget;

// Who deletes what, in which order:
// - A window object (MWindow, MDialog and what derives from them) is owned by
//   plain C++ (a member, a unique_ptr, a holder); Qt never deletes it. It owns
//   its widget, which DestroyWindow or the destructor deletes.
// - A dialog owns its controls; they go newest first (a control before its
//   container), before any other state of the dialog, whichever way the
//   window ends: DestroyWindow, the destructor, or Qt deleting the widget.
// - A control owns its widget; a control's widget is a Qt child of its
//   dialog's widget only so that it draws there.
// - A child window (one made with a parent) is destroyed by its owner before
//   the parent window is. Should the parent's widget go first, the child is
//   taken apart at that moment (OnDestroying), so it never reaches into a
//   widget or control that is gone.
// - A window is never destroyed while a modal loop nested in it runs (see
//   ModalLoops): DestroyWindow then ends those loops and finishes once they
//   have returned. Qt dialogs run through RunDialog without a parent widget,
//   so that no dying widget deletes one under its own loop.
//
// A frameless top-level window (the program draws its own header). Every
// public operation may be called from any thread; it runs on the UI thread.
// Window messages, timers and close requests reach WindowProc on the UI
// thread.
class MWindow {
public:
    MWindow();
    virtual ~MWindow();
    MWindow(const MWindow&) = delete;
    MWindow& operator=(const MWindow&) = delete;

    // Creates the window hidden at (x, y) in screen coordinates with the
    // given outer size; caption is its title. A window with a parent stays
    // above it. False when the window exists already.
    bool Create(MWindow* parent, const Text& caption, int x, int y, int width, int height);
    // Closes the window: ends its modal loop (result 0), stops its timers and
    // deletes its widget with all controls. Safe to call twice. While a loop
    // nested in the window runs, it ends that loop (result 0) and the rest
    // happens from the event loop once it has returned.
    void DestroyWindow();
    bool IsCreated() const;
    // Between a deferred DestroyWindow (or BeginClosing) and its end, for
    // this window or one of its parents; no modal loop starts then.
    bool IsBeingDestroyed() const;
    // The window is on its way out, but its owner first waits for what still
    // uses it (a worker's task, whose UI calls are served meanwhile): from
    // now on a modal loop over it or its children ends at once, unanswered,
    // instead of waiting for a user who has closed the window.
    void BeginClosing();

    // Centres the window over its parent, or on the screen without one.
    void CenterWindow();
    void MoveWindow(int x, int y, int width, int height);
    MRect GetWindowRect() const;
    int GetClientWidth() const;
    int GetClientHeight() const;
    void SetTopMost(bool topMost);
    // The window's icon from an image file; a file that can't be read leaves
    // the icon as it is. False in that case.
    bool SetIcon(const Text& imageFile);

    // Shows the window (if hidden) and runs a nested event loop until
    // EndModal (DoOK / DoCancel of a dialog, or WM_CLOSE with its wParam as
    // result). An end requested before the loop runs ends it at once.
    // Returns the result; -1 when the window does not exist, is modal
    // already or is being destroyed.
    int ShowModal();
    void EndModal(int result);
    bool IsModal() const;

    // kSwHide, kSwShowNormal / kSwRestore (also restore a minimised window),
    // kSwShow, kSwMinimize.
    void ShowWindow(int cmd);
    // Raises and activates the window.
    void BringToFront();
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    bool IsWindowVisible() const;
    bool IsMinimized() const;

    // A timer id repeats every ms milliseconds until killed; each expiry is
    // a kWmTimer message with the id as wParam. Setting an id again restarts it.
    void SetTimer(int id, int ms);
    void KillTimer(int id);

    // Queues a message; safe from any thread, dropped when the window is gone.
    void PostMessage(uint32_t msg, WParam wParam, LParam lParam);
    // Delivers a message on the UI thread and returns its result.
    LResult SendMessage(uint32_t msg, WParam wParam, LParam lParam);

    // Moves the window with the mouse from the current press on: the window
    // system's move where it offers one, else by following the mouse.
    void StartWindowDrag();

    QWidget* GetWidget() const;
    // The caption given to Create; fixed for the window's life.
    Text GetTitle() const;
    MWindow* GetParent() const { return parent_; }

    // The most recently created open window with that title, or null.
    static MWindow* FindByTitle(const Text& title);

protected:
    // DestroyWindow for destructors: the object goes, so its window goes now,
    // whatever runs nested in it.
    void DestroyWindowAtOnce();
    // Handles every window message. Base: kWmClose ends the modal loop with
    // wParam as result and hides the window; all else returns 0.
    virtual LResult WindowProc(uint32_t msg, WParam wParam, LParam lParam);
    // Runs at the end of Create, before the window is shown.
    virtual void OnCreated() {}
    // Runs once as the window is taken apart, while the widget still exists:
    // at the start of DestroyWindow, or when Qt deletes the widget with its
    // parent's.
    virtual void OnDestroying() {}
    virtual void OnPaint(QPainter&) {}
    virtual void OnResized() {}
    virtual void OnMousePress(int /*x*/, int /*y*/, bool /*right*/) {}
    virtual void OnMouseMove(int /*x*/, int /*y*/) {}
    virtual void OnMouseRelease(int /*x*/, int /*y*/, bool /*right*/) {}
    // Window flags beyond Qt::Window and the frameless hint (popups use Qt::Popup).
    virtual int ExtraWindowFlags() const { return 0; }

private:
    friend class WindowWidget;
    void MousePressed(QPoint pos, QPoint global, int button);
    void MouseMoved(QPoint pos, QPoint global, int buttons);
    void MouseReleased(QPoint pos, int button);
    void WidgetGone();
    void StopTimers();
    void TakeApart();
    void SetZeroTimer(int id, bool zero);

    MWindow* parent_ = nullptr;
    Text title_;
    QPointer<WindowWidget> widget_;
    // Guards postTarget_, the widget as other threads' PostMessage sees it.
    mutable std::mutex postMutex_;
    WindowWidget* postTarget_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    int modalResult_ = 0;
    bool endRequested_ = false;
    bool destroying_ = false;
    bool destroyDeferred_ = false;
    bool closing_ = false;
    // Receives the deferred DestroyWindow's retries; gone with the window.
    std::unique_ptr<QObject> destroyRetry_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
    std::set<int> zeroTimers_;
    bool manualDrag_ = false;
    QPoint pressGlobal_;
    QPoint dragOffset_;
};
