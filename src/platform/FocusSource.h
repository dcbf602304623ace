#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The application a window belongs to, as the desktop names it: an X11
// window's WM_CLASS instance and class and its _GTK_APPLICATION_ID, or a
// Wayland toplevel's app id. A profile's application id matches any of them,
// ignoring case. A window without any name has no ids; it counts as an
// application no profile lists.
struct FocusedApplication {
    std::vector<std::string> ids; // UTF-8, in the order above, none empty
    bool operator==(const FocusedApplication&) const = default;
};

// Tells which application has the keyboard focus, from one source the
// session offers (the X server, a wlroots compositor, ...). Sources live on
// the UI thread and report from its event loop: no polling, no threads.
class FocusSource {
public:
    using FocusListener = std::function<void(const FocusedApplication&)>;
    using GoneListener = std::function<void()>;

    virtual ~FocusSource() = default;

    // Short name for traces and the settings page ("X11", "wlroots", ...).
    virtual const char* Name() const = 0;
    // Starts listening. onFocus is called for the application focused at
    // start (if any) and for every later change; onGone once when the source
    // goes away (server or compositor ended); after that nothing is called.
    // False when the session does not offer what this source needs.
    virtual bool Start(FocusListener onFocus, GoneListener onGone) = 0;
    // The applications that have windows now, for the picker; each entry is
    // the application's preferred id (first of its ids).
    virtual std::vector<std::string> OpenApplications() = 0;
};

using FocusSourcePtr = std::unique_ptr<FocusSource>;
