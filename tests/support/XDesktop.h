#pragma once

#include "support/Subprocess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A private Xvfb display that a test plays the window manager on: it makes
// top-level windows with a chosen WM_CLASS (and _GTK_APPLICATION_ID), and
// moves the focus by setting the root's _NET_ACTIVE_WINDOW, as a window
// manager does. Kill ends the server under the clients' feet.
class XDesktop {
public:
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // False when Xvfb did not start or the test's own connection failed.
    bool Ready() const { return connection_ != nullptr; }
    // ":N", for DISPLAY.
    const std::string& Name() const { return name_; }

    // A mapped top-level window; instance and class empty for a window
    // without WM_CLASS. Returns the window id, 0 on failure.
    uint32_t MakeWindow(const std::string& instance, const std::string& className,
                        const std::string& gtkApplicationId = {});
    // The window manager's focus: the root's _NET_ACTIVE_WINDOW (0: none).
    void Activate(uint32_t window);
    // The window manager's list of managed windows (_NET_CLIENT_LIST).
    void SetClientList(const std::vector<uint32_t>& windows);
    void Kill();

private:
    struct Connection;
    std::unique_ptr<Subprocess> server_;
    std::string name_;
    std::unique_ptr<Connection> connection_;
};
