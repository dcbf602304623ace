#pragma once

#include "ui/MControl.h"
#include "ui/MWindow.h"
#include "ui/SkinImage.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

// A skinned dialog: a frameless window holding controls made by class name
// and id. The program derives its dialogs from it and overrides the virtual
// operations below.
//
// Order of the operations: Create makes the (hidden) window and then calls
// OnInitDialog. The base OnInitDialog calls InitUI (build the controls) and
// then UISize (place them), so a derived OnInitDialog that calls the base
// first finds its controls in place. Later, UISize runs again whenever the
// window is laid out: when it is first shown and whenever its size changes. The window shows with ShowWindow or ShowModal; the
// modal loop ends with DoOK (1), DoCancel (2) or WM_CLOSE (its wParam).
// Ending the loop hides the window; it stays until DestroyDialog or the
// destructor, which also destroys the controls.
class MDialog : public MWindow {
public:
    MDialog();
    ~MDialog() override;

    // Every window message; base: kWmTimer calls OnTimer(wParam), kWmClose
    // ends the modal loop with wParam as result; others return 0.
    virtual LResult OnWindowMessage(uint32_t msg, WParam wParam, LParam lParam);
    virtual bool OnInitDialog();
    virtual void InitUI() {}
    virtual void UISize() {}
    // Control notifications; non-zero when handled. Base: 0.
    virtual LResult OnMessage(int id, int code, WParam wParam, LParam lParam);
    // A left press on the dialog itself or on a control that only shows
    // something (text, picture, area, page), in client coordinates. Base: drags the window when EnableWndDrag is on.
    virtual void OnLButtonDown(int x, int y);
    virtual void OnTimer(int /*id*/) {}
    // The orderly close; base: DestroyWindow.
    virtual void DestroyDialog();

    // Makes a control of a registered class (see ControlRegistry) with the
    // given id, area and text, inside parent when given (a container of this
    // dialog). Null for an unknown class or before Create.
    // Null when the class is unknown, the window is not created, or the id
    // (other than 0) is taken: an id has one owner, and a second control of
    // it is refused, traced and remembered (RefusedControls).
    MControl* CreateControl(const Text& className, int id, const MRect& rect, const Text& text,
                            MControl* parent = nullptr);
    template <typename T>
    T* CreateControl(int id, const MRect& rect = {}, const Text& text = {}, MControl* parent = nullptr)
    {
        return dynamic_cast<T*>(CreateControl(T::kClassName, id, rect, text, parent));
    }
    // Makes a container area (CArea, MTabLayout, ...) that other controls may
    // be placed in; otherwise as CreateControl.
    MControl* CreateArea(const Text& className, int id, const MRect& rect, const Text& text,
                         MControl* parent = nullptr);

    // The first control with that id, or null.
    MControl* FindControl(int id) const;
    template <typename T>
    T* FindControl(int id) const
    {
        return dynamic_cast<T*>(FindControl(id));
    }
    // All controls in creation order.
    std::vector<MControl*> GetControls() const;

    // Controls made when first needed (pages built on their first show): a
    // lookup that finds no control calls maker with the id, which makes what
    // it can and says whether it made anything, and the lookup tries again.
    // MakeAllControls has the maker make everything still pending (id 0).
    // UI thread.
    void SetControlMaker(std::function<bool(int id)> maker);
    void MakeAllControls();
    // One line per refused control ("control id 64: MText, already KeyboardCtrl").
    std::vector<std::string> RefusedControls() const;

    void DoOK();
    void DoCancel();
    void OnMinimize();

    // Period of the animation timer that drives the controls joined with
    // MControl::AddMTimer (10 ms until set).
    void SetMTimer(int ms);
    void EnableWndDrag(bool enable);

    // Background: a skin image, stretched (mode 0) or drawn with fixed
    // corners of value pixels (mode 1); without an image, a vertical gradient
    // of two colours (the theme background until set).
    void LoadBKImage(const Text& file);
    void SetBackMode(int mode, int value);
    void SetBackColor(MColor top, MColor bottom);
    // A layered window shows the background image's transparency.
    void SetLayeredWindow(bool layered);

    // Reports a control's notification to OnMessage (on the UI thread);
    // dropped while the dialog is being destroyed.
    LResult SendNotification(int id, int code, WParam wParam, LParam lParam);

protected:
    LResult WindowProc(uint32_t msg, WParam wParam, LParam lParam) final;
    void OnCreated() final;
    void OnDestroying() final;
    void OnPaint(QPainter& painter) override;
    void OnResized() final;
    void OnMousePress(int x, int y, bool right) final;

private:
    friend class MControl;
    void AddAnimated(MControl* control);
    void RemoveAnimated(MControl* control);
    void AnimationTick();
    void ReleaseControls();
    void PaintBackground(QPainter& painter);

    std::vector<std::unique_ptr<MControl>> controls_;
    std::function<bool(int id)> controlMaker_;
    std::vector<std::string> refusedControls_;
    std::vector<MControl*> animated_;
    std::unique_ptr<QTimer> animationTimer_;
    QElapsedTimer animationClock_;
    int animationPeriod_ = 10;
    bool initialised_ = false;
    bool destroying_ = false;
    bool dragEnabled_ = false;
    SkinImage background_;
    int backMode_ = 0;
    int backValue_ = 0;
    MColor backTop_;
    MColor backBottom_;
    bool layered_ = false;
};
