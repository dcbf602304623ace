#pragma once

#include "platform/FocusSource.h"

#include <memory>
#include <string>

// The focused application on an X display, from the window manager's
// _NET_ACTIVE_WINDOW on the root window: a connection of its own watches
// the root's property changes from the event loop (a socket notifier on the
// connection, no polling). A window's ids are its WM_CLASS instance and
// class, then its _GTK_APPLICATION_ID where set. When the server goes away
// the source reports gone once and closes its connection; the program keeps
// running.
class X11FocusSource final : public FocusSource {
public:
    // The display to connect to; $DISPLAY when empty.
    explicit X11FocusSource(std::string displayName = {});
    ~X11FocusSource() override;
    X11FocusSource(const X11FocusSource&) = delete;
    X11FocusSource& operator=(const X11FocusSource&) = delete;

    const char* Name() const override { return "X11"; }
    bool Start(FocusListener onFocus, GoneListener onGone) override;
    // Windows of _NET_CLIENT_LIST; without a window manager (which keeps
    // that list) the root's children that have a WM_CLASS.
    std::vector<std::string> OpenApplications() override;

private:
    class Connection;

    void OnReadable();
    void ReportFocus();
    void Lose();

    std::string displayName_;
    std::unique_ptr<Connection> connection_;
    FocusListener onFocus_;
    GoneListener onGone_;
};
