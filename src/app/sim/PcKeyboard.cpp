/*
 * Presses or releases a key named by its X key symbol name. On the xcb platform it opens its own X
 * display and injects the key through XTest, so the window system routes it; elsewhere it builds a
 * Qt key event and sends it straight to a widget. XConnection owns that display for the object's
 * lifetime, and held_ tracks keys that are down so that a second press is marked as a repeat.
 */
#include "app/sim/PcKeyboard.h"

#include "macros/KeyCodes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

// X11 headers after Qt's: they define None, KeyPress and Bool.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// Xlib event names that Qt uses as enumerators.
#undef KeyPress
#undef KeyRelease

struct PcKeyboard::XConnection {
    Display* display = nullptr;
    // Closes the display only if one was opened, since off xcb it stays null.
    ~XConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

namespace {

// The key symbol Qt would report for the few names whose symbol matters
// to the recorder (letters and digits name themselves).
int QtKeyOf(const std::string& name)
{
    // For example, "c" gives Qt::Key_A + 2.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return Qt::Key_A + (name[0] - 'a');
    // Qt codes for uppercase letters and digits equal their ASCII values, so "7" gives 0x37, which
    // is Qt::Key_7.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return name[0];
    if (name == "Shift_L" || name == "Shift_R")
        return Qt::Key_Shift;
    if (name == "Control_L" || name == "Control_R")
        return Qt::Key_Control;
    if (name == "Alt_L" || name == "Alt_R")
        return Qt::Key_Alt;
    return Qt::Key_unknown;
}

} // namespace

PcKeyboard::PcKeyboard() : x_(std::make_unique<XConnection>())
{
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        x_->display = XOpenDisplay(nullptr);
}

PcKeyboard::~PcKeyboard() = default;

bool PcKeyboard::ThroughWindowSystem() const
{
    return x_->display != nullptr;
}

bool PcKeyboard::Key(const std::string& name, bool down, std::string& error)
{
    if (x_->display) {
        const KeySym symbol = XStringToKeysym(name.c_str());
        // Code 0 covers both an unknown name and a symbol with no key on this display's map.
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(x_->display, symbol);
        if (code == 0) {
            error = "no key " + name + " on this display";
            return false;
        }
        XTestFakeKeyEvent(x_->display, code, down ? True : False, CurrentTime);
        // Without the flush the fake event could stay in Xlib's output buffer.
        XFlush(x_->display);
        return true;
    }
    const uint32_t keycode = XKeycodeFromName(name);
    if (keycode == 0) {
        error = "no key " + name;
        return false;
    }
    // A key held down and pressed again repeats, as a held key does.
    const bool repeat = down && !held_.insert(keycode).second;
    if (!down)
        held_.erase(keycode);
    // Order: a grabbing widget first, then the focused widget, then the active window.
    QWidget* target = QWidget::keyboardGrabber();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target) {
        error = "no window takes keys";
        return false;
    }
    const int qtKey = QtKeyOf(name);
    // Only single letters of either case get text, since uppercase ASCII falls in Key_A..Key_Z;
    // digits do not.
    const QString text = qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z && name.size() == 1 ? QString::fromStdString(name)
                                                                                        : QString();
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier, keycode, 0, 0, text,
                    repeat);
    // Delivered synchronously, so the widget has handled the key before Key returns.
    QCoreApplication::sendEvent(target, &event);
    return true;
}
