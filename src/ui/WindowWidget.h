#pragma once

#include "ui/Types.h"

#include <QEvent>
#include <QWidget>

class MWindow;

// A window message queued for a window (PostMessage).
class WindowMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();

    // Counted as pending work of the windows until its delivery starts (the
    // message may open a modal loop) or it is dropped.
    WindowMessageEvent(uint32_t msg, WParam wParam, LParam lParam);
    ~WindowMessageEvent() override;
    void Delivering();
    WindowMessageEvent(const WindowMessageEvent&) = delete;
    WindowMessageEvent& operator=(const WindowMessageEvent&) = delete;

    uint32_t Msg() const { return msg_; }
    WParam WParameter() const { return wParam_; }
    LParam LParameter() const { return lParam_; }

private:
    uint32_t msg_;
    WParam wParam_;
    LParam lParam_;
    bool counted_ = true;
};

// The Qt top-level widget of an MWindow; it hands painting, mouse input,
// resizing, close requests and queued messages to its window.
class WindowWidget : public QWidget {
public:
    WindowWidget(MWindow& owner, QWidget* parent, Qt::WindowFlags flags);
    ~WindowWidget() override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    MWindow& owner_;
};
