/*
 * The dialog owns its controls in controls_ and makes them by class name through the control
 * registry. It looks them up by id, calling the control maker when an id is not yet built.
 * OnCreated runs OnInitDialog before setting initialised_, so resizes that come during building do
 * not call UISize early. A single QTimer ticks every control that has joined the animated_ list.
 * OnDestroying stops that timer and releases the controls with destroying_ set, so notifications
 * are dropped and lookups do not call the maker.
 */
#include "ui/MDialog.h"

#include "base/Trace.h"
#include "ui/Manager.h"
#include "ui/Theme.h"
#include "ui/UiCall.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

// Both gradient ends start at the theme background, so the default background is one flat colour.
MDialog::MDialog() : backTop_(theme::kBackground.rgba()), backBottom_(theme::kBackground.rgba()) {}

MDialog::~MDialog()
{
    DestroyWindowAtOnce();
    // The window may be gone already without its controls (never created,
    // or destroyed by Qt with a parent); they must go before the list that
    // they unregister from.
    ReleaseControls();
}

void MDialog::ReleaseControls()
{
    // Clearing the maker first means no lookup made during teardown can build new controls.
    controlMaker_ = nullptr;
    // animated_ holds raw pointers into controls_; emptying it before the controls go keeps
    // AnimationTick from reaching a destroyed control.
    animated_.clear();
    // Newest first: a control placed in a container goes before the container.
    while (!controls_.empty())
        controls_.pop_back();
}

LResult MDialog::WindowProc(uint32_t msg, WParam wParam, LParam lParam)
{
    return OnWindowMessage(msg, wParam, lParam);
}

LResult MDialog::OnWindowMessage(uint32_t msg, WParam wParam, LParam lParam)
{
    // Timer messages carry the timer id in wParam; all other messages go to the MWindow base.
    if (msg == kWmTimer) {
        OnTimer(static_cast<int>(wParam));
        return 0;
    }
    return MWindow::WindowProc(msg, wParam, lParam);
}

void MDialog::OnCreated()
{
    OnInitDialog();
    // The base OnInitDialog has already called UISize once; from here on, every resize calls it
    // again.
    initialised_ = true;
}

bool MDialog::OnInitDialog()
{
    InitUI();
    UISize();
    return true;
}

void MDialog::OnResized()
{
    if (initialised_)
        UISize();
}

LResult MDialog::OnMessage(int, int, WParam, LParam)
{
    return 0;
}

void MDialog::OnMousePress(int x, int y, bool right)
{
    // A right press is dropped; only a left press reaches OnLButtonDown.
    if (!right)
        OnLButtonDown(x, y);
}

void MDialog::OnLButtonDown(int, int)
{
    if (dragEnabled_)
        StartWindowDrag();
}

void MDialog::DestroyDialog()
{
    DestroyWindow();
}

void MDialog::OnDestroying()
{
    // Taking the controls apart moves the focus between them; those focus
    // changes are no user's doing and are not reported.
    destroying_ = true;
    if (animationTimer_) {
        animationTimer_->stop();
        // release() hands the QTimer to deleteLater, so Qt deletes it from the event loop rather
        // than inside this call.
        animationTimer_.release()->deleteLater();
    }
    ReleaseControls();
    // Set back to false so a resize after teardown does not call UISize on controls that are gone.
    initialised_ = false;
    destroying_ = false;
}

MControl* MDialog::CreateControl(const Text& className, int id, const MRect& rect, const Text& text,
                                 MControl* parent)
{
    return UiCall([&]() -> MControl* {
        // Without a window (before Create, or after destruction) no control is made.
        if (!GetWidget())
            return nullptr;
        std::unique_ptr<MControl> control = Manager::Instance().Controls().Create(className);
        if (!control)
            return nullptr;
        // Id 0 is never checked, so any number of controls may share it. A second control with id
        // 64 is refused and remembered as a line such as "control id 64: MEdit, already MText".
        if (id != 0) {
            const auto held = std::find_if(controls_.begin(), controls_.end(),
                                           [id](const auto& c) { return c->GetID() == id; });
            if (held != controls_.end()) {
                refusedControls_.push_back("control id " + std::to_string(id) + ": " + TextToUtf8(className) +
                                           ", already " + TextToUtf8((*held)->GetClass()));
                Trace("controls", "%s", refusedControls_.back().c_str());
                return nullptr;
            }
        }
        // A parent that belongs to another dialog is dropped, and the control is placed directly
        // in this dialog.
        if (parent && parent->GetDialog() != this)
            parent = nullptr;
        control->Attach(*this, id, parent, rect, text);
        controls_.push_back(std::move(control));
        // controls_ owns the control, so the returned pointer stays valid until ReleaseControls.
        return controls_.back().get();
    });
}

MControl* MDialog::CreateArea(const Text& className, int id, const MRect& rect, const Text& text,
                              MControl* parent)
{
    // Any control can hold others; areas differ only in what they draw.
    return CreateControl(className, id, rect, text, parent);
}

MControl* MDialog::FindControl(int id) const
{
    return UiCall([&]() -> MControl* {
        const auto find = [&]() -> MControl* {
            const auto it = std::find_if(controls_.begin(), controls_.end(),
                                         [id](const auto& c) { return c->GetID() == id; });
            return it == controls_.end() ? nullptr : it->get();
        };
        MControl* control = find();
        // After each maker call that reports success, the lookup searches again. For example,
        // FindControl(200) on a page not yet built calls maker(200); the maker builds the page and
        // returns true, and the second search finds the control. Id 0 and a dialog being destroyed
        // never call the maker.
        while (!control && id != 0 && !destroying_ && controlMaker_ && controlMaker_(id))
            control = find();
        return control;
    });
}

void MDialog::SetControlMaker(std::function<bool(int id)> maker)
{
    UiCall([&] { controlMaker_ = std::move(maker); });
}

void MDialog::MakeAllControls()
{
    UiCall([&] {
        // The maker is called with 0 until it returns false; the loop body stays empty.
        while (controlMaker_ && controlMaker_(0)) {
        }
    });
}

std::vector<MControl*> MDialog::GetControls() const
{
    return UiCall([&] {
        std::vector<MControl*> list;
        for (const auto& c : controls_)
            list.push_back(c.get());
        return list;
    });
}

std::vector<std::string> MDialog::RefusedControls() const
{
    return UiCall([&] { return refusedControls_; });
}

void MDialog::DoOK()
{
    EndModal(kModalOk);
}

void MDialog::DoCancel()
{
    EndModal(kModalCancel);
}

void MDialog::OnMinimize()
{
    ShowWindow(kSwMinimize);
}

LResult MDialog::SendNotification(int id, int code, WParam wParam, LParam lParam)
{
    // While destroying_ is set, a notification returns 0 without reaching OnMessage.
    return UiCall([&]() -> LResult { return destroying_ ? 0 : OnMessage(id, code, wParam, lParam); });
}

void MDialog::SetMTimer(int ms)
{
    UiCall([&] {
        // Values of 0 or below become 1 ms. A running timer takes the new period at once;
        // otherwise the period is used when the first control joins.
        animationPeriod_ = std::max(ms, 1);
        if (animationTimer_)
            animationTimer_->setInterval(animationPeriod_);
    });
}

void MDialog::AddAnimated(MControl* control)
{
    // Joining twice adds the control only once. The timer is made on the first join and is not
    // stopped by RemoveAnimated, even when the list becomes empty.
    if (std::find(animated_.begin(), animated_.end(), control) == animated_.end())
        animated_.push_back(control);
    if (animationTimer_)
        return;
    animationTimer_ = std::make_unique<QTimer>();
    QObject::connect(animationTimer_.get(), &QTimer::timeout, [this] { AnimationTick(); });
    // Starting the clock together with the timer makes the first tick's elapsed time count from
    // that start.
    animationClock_.start();
    animationTimer_->start(animationPeriod_);
}

void MDialog::RemoveAnimated(MControl* control)
{
    std::erase(animated_, control);
}

void MDialog::AnimationTick()
{
    // restart() returns the time since the previous tick and resets the clock, so every control
    // gets the same value; with a 10 ms period and a busy loop this may be 25.
    const int elapsed = static_cast<int>(animationClock_.restart());
    // The tick works on a copy because OnMTimer may join or leave. The membership check skips a
    // control that an earlier control removed during this tick.
    const std::vector<MControl*> controls = animated_;
    for (MControl* control : controls) {
        if (std::find(animated_.begin(), animated_.end(), control) != animated_.end())
            control->AnimationTick(elapsed);
    }
}

void MDialog::EnableWndDrag(bool enable)
{
    UiCall([&] { dragEnabled_ = enable; });
}

void MDialog::LoadBKImage(const Text& file)
{
    UiCall([&] {
        background_.Load(file, 1);
        if (GetWidget())
            GetWidget()->update();
    });
}

void MDialog::SetBackMode(int mode, int value)
{
    UiCall([&] {
        backMode_ = mode;
        // A negative value becomes 0, which makes mode 1 fall back to the stretched drawing.
        backValue_ = std::max(value, 0);
        if (GetWidget())
            GetWidget()->update();
    });
}

void MDialog::SetBackColor(MColor top, MColor bottom)
{
    UiCall([&] {
        backTop_ = top;
        backBottom_ = bottom;
        if (GetWidget())
            GetWidget()->update();
    });
}

void MDialog::SetLayeredWindow(bool layered)
{
    UiCall([&] {
        layered_ = layered;
        // The attribute is set only when the window exists; layered_ also chooses the rounded
        // drawing in PaintBackground.
        if (GetWidget())
            GetWidget()->setAttribute(Qt::WA_TranslucentBackground, layered);
    });
}

void MDialog::OnPaint(QPainter& painter)
{
    PaintBackground(painter);
}

void MDialog::PaintBackground(QPainter& painter)
{
    const QRect area = GetWidget()->rect();
    // An image takes priority over the gradient. Only mode 1 with a positive value draws fixed
    // corners; every other case stretches the image.
    if (!background_.IsNull()) {
        if (backMode_ == 1 && backValue_ > 0)
            background_.DrawFramed(painter, area, backValue_);
        else
            background_.Draw(painter, area, 0);
        return;
    }
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgba(backTop_));
    gradient.setColorAt(1, QColor::fromRgba(backBottom_));
    // save and restore keep the hint, pen and brush set here out of any painting an OnPaint
    // override does afterwards.
    painter.save();
    if (layered_) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme::kBorder, 1));
        painter.setBrush(gradient);
        // The half-pixel inset keeps the antialiased 1 px border inside the widget, and the 8 px
        // rounded corners leave the transparent corners uncovered.
        painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    } else {
        painter.fillRect(area, gradient);
        painter.setPen(theme::kBorder);
        // QRect's drawRect covers width+1 pixels, so shrinking by one keeps the right and bottom
        // edges of the outline inside the window.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}
