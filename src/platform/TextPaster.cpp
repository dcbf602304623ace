/*
 * Puts a text on the clipboard and, on an X display with the XTest extension, fakes Ctrl+V into
 * the focused window. Paste first ends any earlier paste, sets the clipboard, then presses Ctrl
 * and V and leaves them down. One single-shot timer lifts them after kKeyHold and starts a second
 * that empties the clipboard after kClipboardKept. State owns the X connection, the held keys and
 * both timers. Finish tears all of it down, so a new paste or the paster's destruction always ends
 * the one before.
 */
#include "platform/TextPaster.h"

#include "base/Trace.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QTimer>

// X11 headers after Qt's: they define None, KeyPress and Bool as macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The keys stay down this long while the event loop keeps running, so this process can answer the
// target's request for the clipboard contents.
constexpr auto kKeyHold = 100ms;
// Counted from the key release, not from the press.
constexpr auto kClipboardKept = 500ms;

// Lets the unique_ptr close the X connection when State goes away.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

QString ToQString(const Text& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

struct DesktopTextPaster::State {
    DisplayHandle display;
    // xtestChecked makes the probe run once; a negative answer is remembered too, so later pastes
    // skip X at once.
    bool xtestChecked = false;
    bool xtest = false;
    // Keys this paster has pressed and not yet released, in pressing order.
    unsigned int heldKeys[2] = {0, 0};
    // Number of valid entries in heldKeys; at most 2, since only Ctrl and V are pressed and each
    // paste starts from Finish, which sets it back to 0.
    int held = 0;
    // A null string means nothing waits to be emptied; Busy tests exactly this.
    QString placed; // the text put on the clipboard, until it is emptied
    // Resetting either timer destroys it, which also drops its pending timeout.
    std::unique_ptr<QTimer> release;
    std::unique_ptr<QTimer> clear;

    // The X connection for XTest, opened on first use; null off X11.
    Display* X()
    {
        if (!xtestChecked) {
            xtestChecked = true;
            // Only Qt's xcb platform opens a display; on any other platform display stays null and
            // X returns null.
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                display.reset(XOpenDisplay(nullptr));
                int event = 0, error = 0, major = 0, minor = 0;
                // A failed XOpenDisplay leaves display null and xtest false, so the query is
                // skipped.
                xtest = display && XTestQueryExtension(display.get(), &event, &error, &major, &minor);
                if (!xtest)
                    Trace("paste", "no XTest on this display");
            }
        }
        return xtest ? display.get() : nullptr;
    }

    bool Press(Display* x, KeySym symbol)
    {
        // A key code of 0 means the current keyboard map has no key for the symbol.
        const KeyCode code = XKeysymToKeycode(x, symbol);
        if (code == 0)
            return false;
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        // Recorded right after the press so ReleaseHeld can lift every key that actually went
        // down.
        heldKeys[held++] = code;
        return true;
    }

    void ReleaseHeld()
    {
        // Keys are lifted in reverse order, V before Ctrl. held is cleared even when there is no
        // display.
        if (held > 0 && display) {
            while (held > 0)
                XTestFakeKeyEvent(display.get(), heldKeys[--held], False, CurrentTime);
            XFlush(display.get());
        }
        held = 0;
    }

    void EmptyClipboard()
    {
        if (placed.isNull())
            return;
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Text the user copied in the meantime is theirs to keep.
        if (clipboard && clipboard->text() == placed)
            clipboard->clear();
        placed = QString();
    }

    // Ends a paste in progress at once: keys up, clipboard emptied.
    void Finish()
    {
        // The timers go first so neither timeout can run after the paste is finished.
        release.reset();
        clear.reset();
        ReleaseHeld();
        EmptyClipboard();
    }
};

DesktopTextPaster::DesktopTextPaster() : state_(std::make_unique<State>()) {}

DesktopTextPaster::~DesktopTextPaster()
{
    // The timer callbacks hold State by reference; Finish destroys the timers before State itself
    // is freed.
    state_->Finish();
}

bool DesktopTextPaster::Busy() const
{
    return state_->held > 0 || !state_->placed.isNull();
}

PasteResult DesktopTextPaster::Paste(const Text& text)
{
    State& s = *state_;
    // A paste still in progress is ended first: its keys go up and its text is removed.
    s.Finish();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        Trace("paste", "no clipboard");
        return PasteResult::Refused;
    }
    // The clipboard gets the text before any key goes down, so the target reads the new text.
    clipboard->setText(ToQString(text));
    Display* x = s.X();
    if (!x)
        return PasteResult::OnClipboardOnly;

    // The || stops at a missing Ctrl key; when only V is missing, ReleaseHeld lifts the Ctrl that
    // is already down.
    if (!s.Press(x, XK_Control_L) || !s.Press(x, XK_v)) {
        Trace("paste", "the keyboard map has no Ctrl or V key");
        s.ReleaseHeld();
        return PasteResult::OnClipboardOnly;
    }
    // Sends the two presses to the X server now instead of waiting for the next request.
    XFlush(x);
    // placed is set only on the typed path, so a clipboard-only paste keeps its text and leaves
    // Busy false.
    s.placed = ToQString(text);

    s.release = std::make_unique<QTimer>();
    s.release->setSingleShot(true);
    // Capturing State by reference holds because the timer belongs to State and is destroyed with
    // it or by Finish.
    QObject::connect(s.release.get(), &QTimer::timeout, [&s] {
        s.ReleaseHeld();
        // The clearing timer is created only once the keys are up, so the 500 ms count starts at
        // the release.
        s.clear = std::make_unique<QTimer>();
        s.clear->setSingleShot(true);
        QObject::connect(s.clear.get(), &QTimer::timeout, [&s] { s.EmptyClipboard(); });
        s.clear->start(kClipboardKept);
    });
    s.release->start(kKeyHold);
    return PasteResult::Typed;
}
