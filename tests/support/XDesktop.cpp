/*
 * Runs a private Xvfb server and plays the window manager on it through its own xcb connection.
 * The server is started with -displayfd 1, so it writes its display number to standard output,
 * from which the display name is built. The connection then creates mapped top-level windows with
 * WM_CLASS and an optional _GTK_APPLICATION_ID, and sets the root's _NET_ACTIVE_WINDOW and
 * _NET_CLIENT_LIST. Every method ends with a Sync round trip, so the server has applied its
 * requests before the method returns. If the server does not report within ten seconds, or the
 * connection fails, connection_ stays null and every window method does nothing.
 */
#include "support/XDesktop.h"

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstring>

using namespace std::chrono_literals;

// Owns the xcb connection and disconnects it when destroyed.
struct XDesktop::Connection {
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    ~Connection() { xcb_disconnect(x); }

    // Interns the atom, creating it if needed because only_if_exists is 0. It returns 0 when no
    // reply came; the reply is released with free.
    xcb_atom_t Atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }
    // Waits for the server to have done everything sent so far.
    void Sync() const { std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr)); }
};

XDesktop::XDesktop()
{
    // A single 640x480 screen at 24 bits that accepts no TCP connections.
    server_ = std::make_unique<Subprocess>("/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                                                                                     "640x480x24", "-nolisten", "tcp"});
    if (!server_->WaitForOutput("\n", 10s))
        return;
    // Output "17\n" gives ":17".
    name_ = ":" + server_->Output().substr(0, server_->Output().find('\n'));
    auto connection = std::make_unique<Connection>();
    connection->x = xcb_connect(name_.c_str(), nullptr);
    // On failure the local connection is destroyed, which disconnects it, and connection_ stays
    // null.
    if (xcb_connection_has_error(connection->x))
        return;
    // The root window of the first screen.
    connection->root = xcb_setup_roots_iterator(xcb_get_setup(connection->x)).data->root;
    connection_ = std::move(connection);
}

XDesktop::~XDesktop() = default;

uint32_t XDesktop::MakeWindow(const std::string& instance, const std::string& className,
                              const std::string& gtkApplicationId)
{
    if (!connection_)
        return 0;
    xcb_connection_t* x = connection_->x;
    const xcb_window_t window = xcb_generate_id(x);
    // A 100x100 window at the origin with no border, taking depth and visual from the root and
    // setting no attributes.
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, connection_->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (!instance.empty() || !className.empty()) {
        // WM_CLASS holds two NUL-terminated strings, instance first: "app\0App\0". Both are
        // written even when one of them is empty.
        const std::string value = instance + '\0' + className + '\0';
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(value.size()), value.data());
    }
    if (!gtkApplicationId.empty())
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, connection_->Atom("_GTK_APPLICATION_ID"),
                            connection_->Atom("UTF8_STRING"), 8, static_cast<uint32_t>(gtkApplicationId.size()),
                            gtkApplicationId.data());
    // Mapping and then syncing ensures the window is visible to other clients before its id is
    // returned.
    xcb_map_window(x, window);
    connection_->Sync();
    return window;
}

void XDesktop::Activate(uint32_t window)
{
    if (!connection_)
        return;
    // Replaces the root property with one 32-bit window id.
    xcb_change_property(connection_->x, XCB_PROP_MODE_REPLACE, connection_->root,
                        connection_->Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
    connection_->Sync();
}

void XDesktop::SetClientList(const std::vector<uint32_t>& windows)
{
    if (!connection_)
        return;
    // Replaces the whole list; an empty vector leaves an empty property.
    xcb_change_property(connection_->x, XCB_PROP_MODE_REPLACE, connection_->root,
                        connection_->Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                        static_cast<uint32_t>(windows.size()), windows.data());
    connection_->Sync();
}

void XDesktop::Kill()
{
    // SIGKILL ends the server without letting it close its clients' connections; Wait then gives
    // it up to five seconds to be reaped.
    if (server_ && server_->Started()) {
        ::kill(server_->Pid(), SIGKILL);
        server_->Wait(5s);
    }
}
