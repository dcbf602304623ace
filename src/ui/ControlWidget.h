#pragma once

#include <QWidget>

class MControl;

// The Qt widget of a control: it hands painting and mouse input to the
// control and tracks the hover and pressed states the skins show.
class ControlWidget : public QWidget {
public:
    ControlWidget(MControl& owner, QWidget* parent);

    bool IsHovered() const { return hovered_; }
    bool IsPressed() const { return pressed_; }
    // Called by the control's destructor, after which no event reaches it.
    void Detach() { owner_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    MControl* owner_;
    bool hovered_ = false;
    bool pressed_ = false;
};
