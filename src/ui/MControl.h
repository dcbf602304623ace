#pragma once

#include "base/Text.h"
#include "ui/MControlFont.h"
#include "ui/MObject.h"
#include "ui/SkinImage.h"
#include "ui/Theme.h"
#include "ui/Types.h"

#include <QPoint>
#include <QPointer>

#include <vector>

class ControlWidget;
class MDialog;
class QPainter;
class QWidget;

// A control of a dialog, made by MDialog::CreateControl from its class name
// and found again by its id. Its area is in the dialog's client coordinates,
// also for a control placed inside a container (CArea, MTabLayout). Every
// public operation may be called from any thread; it runs on the UI thread.
// User actions are offered as Perform* operations, which do exactly what the
// mouse does and report the same notifications to the dialog's OnMessage.
class MControl : public MObject, public MControlFont {
public:
    MControl();
    ~MControl() override;
    MControl(const MControl&) = delete;
    MControl& operator=(const MControl&) = delete;

    int GetID() const { return id_; }
    MDialog* GetDialog() const { return dialog_; }
    MControl* GetParentControl() const { return parent_; }
    QWidget* GetWidget() const;

    void SetRect(const MRect& rect);
    void SetRect(int left, int top, int right, int bottom);
    MRect GetRect() const;

    // The control's own flags; a control inside a hidden container or a
    // disabled window keeps its flag but cannot be seen or used.
    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const;

    virtual void SetText(const Text& text);
    virtual Text GetText() const;
    void SetTooltip(const Text& tooltip);
    Text GetTooltip() const;

    // The skin image (a file in the skin folder) and its number of states;
    // 0 takes the class's own count (4 for buttons and combo boxes, 8 for
    // check and radio buttons, else 1).
    void SetImage(const Text& file, int states = 0);
    Text GetImage() const;
    // Background fill; fully transparent (the default) draws none.
    void SetBkColor(MColor color);

    // Repaints the control; the arguments are accepted for callers that pass them.
    void UpdateControl(int = 1, int = 0);
    void SetFocus();
    bool HasFocus() const;

    // Joins / leaves the dialog's animation timer (MDialog::SetMTimer).
    void AddMTimer();
    void RemoveMTimer();

    // A left click, as the mouse gives it: nothing when the control cannot be
    // used (disabled, or its window disabled); else the control's reaction and
    // notification 2.
    virtual void PerformClick();
    // A right click at (x, y) in the control: notification 5 with x as wParam
    // and y as lParam.
    virtual void PerformRightClick(int x, int y);

    // False for controls that only show something (texts, pictures, areas,
    // pages): a press on them goes on to the dialog, which can drag itself.
    virtual bool TakesMouse() const { return true; }
    // Whether the whole control is drawn anew when the mouse enters or leaves
    // it (a hover skin); a control that tracks the mouse itself says no.
    virtual bool HoverChangesLook() const { return true; }

protected:
    // Whether the user can reach the control now.
    bool CanInteract() const;
    // Reports a notification to the dialog's OnMessage.
    LResult Notify(int code, WParam wParam = 0, LParam lParam = 0);
    void Repaint();
    theme::State CurrentState() const;
    const SkinImage& Image() const { return image_; }
    const Text& TextValue() const { return text_; }
    QColor BkColor() const { return QColor::fromRgba(bkColor_); }
    // Paints the background colour, if one is set.
    void PaintBackground(QPainter& painter) const;

    // Hooks for the control classes.
    virtual void OnAttached() {}
    virtual void Paint(QPainter& painter) = 0;
    virtual void OnMousePress(QPoint, bool) {}
    virtual void OnMouseMove(QPoint, bool) {}
    virtual void OnMouseRelease(QPoint pos, bool right, bool inside);
    virtual void OnWheel(int) {}
    virtual void OnMouseLeave() {}
    // Reaction to a click before notification 2 (a check box toggles).
    virtual void OnClicked() {}
    virtual void OnMTimer(int) {}
    virtual void OnImageChanged() {}
    virtual int DefaultImageStates() const { return 1; }
    virtual void OnResized() {}
    void FontChanged() override { Repaint(); }

private:
    friend class MDialog;
    friend class ControlWidget;
    void Attach(MDialog& dialog, int id, MControl* parent, const MRect& rect, const Text& text);
    void ApplyGeometry();
    void AnimationTick(int elapsedMs) { OnMTimer(elapsedMs); }

    MDialog* dialog_ = nullptr;
    int id_ = 0;
    MControl* parent_ = nullptr;
    std::vector<MControl*> children_;
    QPointer<ControlWidget> widget_;
    MRect rect_;
    bool visible_ = true;
    bool enabled_ = true;
    Text text_;
    Text tooltip_;
    SkinImage image_;
    MColor bkColor_ = 0;
};
