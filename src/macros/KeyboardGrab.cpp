#include "macros/KeyboardGrab.h"

#include "macros/KeyCodes.h"
#include "ui/EventHandOver.h"
#include "ui/MWindow.h"
#include "ui/QtText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <QWindow>

namespace {

// Letters and digits take the layout's own symbol; other keys the fixed
// names, which do not change with Shift as symbols do.
Text DesktopName(const QKeyEvent& key, uint32_t xKeycode)
{
    const int qtKey = key.key();
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return Text(1, static_cast<char16_t>(qtKey));
    const TextView fixed = KeyNameOfXKeycode(xKeycode);
    if (!fixed.empty())
        return Text(fixed);
    return ToText(QKeySequence(qtKey).toString(QKeySequence::NativeText));
}

// Without a native keycode (a platform that gives none) letters, digits and
// function keys can still be named from the key's symbol.
int32_t VirtualKeyFromQtKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Return: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Backspace: return 0x08;
    default: return 0;
    }
}

} // namespace

KeyboardGrab::KeyboardGrab(MWindow& window, uint32_t message)
    : window_(window), message_(message), onX11_(QGuiApplication::platformName() == QLatin1String("xcb"))
{
}

KeyboardGrab::~KeyboardGrab()
{
    Stop();
}

bool KeyboardGrab::Start()
{
    if (active_)
        Stop();
    active_ = true;
    QCoreApplication::instance()->installEventFilter(this);
    QWidget* widget = window_.GetWidget();
    if (!widget)
        return false;
    bool grabbed = false;
    if (QWindow* handle = widget->windowHandle())
        grabbed = handle->setKeyboardGrabEnabled(true);
    // Also inside the program: every key goes to the main window, whichever
    // of its windows has the focus.
    widget->grabKeyboard();
    return grabbed;
}

void KeyboardGrab::Stop()
{
    if (!active_)
        return;
    active_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
    if (QWidget* widget = window_.GetWidget()) {
        widget->releaseKeyboard();
        if (QWindow* handle = widget->windowHandle())
            handle->setKeyboardGrabEnabled(false);
    }
}

bool KeyboardGrab::eventFilter(QObject* watched, QEvent* event)
{
    if (!active_)
        return QObject::eventFilter(watched, event);
    // This sees events posted from other threads before their receiver does.
    AcquireHandedOver(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // No shortcut of any window fires while recording.
        event->accept();
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    KeyHookEvent hook;
    hook.xKeycode = key.nativeScanCode();
    // X11 keeps the keycode's own meaning; elsewhere the keys may come from
    // a keymap of their own, and the keysym tells which key it is.
    if (!onX11_) {
        if (const uint32_t standard = StandardXKeycodeForKeysym(hook.xKeycode, key.nativeVirtualKey()))
            hook.xKeycode = standard;
    }
    hook.virtualKey = VirtualKeyFromXKeycode(hook.xKeycode);
    if (hook.virtualKey == 0 && hook.xKeycode == 0)
        hook.virtualKey = VirtualKeyFromQtKey(key.key());
    hook.autoRepeat = key.isAutoRepeat();
    hook.desktopName = DesktopName(key, hook.xKeycode);
    const bool alt = (key.modifiers() & Qt::AltModifier) != 0;
    uint32_t message = 0;
    if (type == QEvent::KeyPress)
        message = alt ? key_messages::kSysKeyDown : key_messages::kKeyDown;
    else
        message = alt ? key_messages::kSysKeyUp : key_messages::kKeyUp;
    const LResult handled = window_.SendMessage(message_, message, reinterpret_cast<LParam>(&hook));
    return handled != 0;
}
