/*
 * Follows the X display's focused application through a private xcb connection held by Connection,
 * which keeps the root window, the interned atoms and a socket notifier. Start connects, asks for
 * property changes on the root and reports the focus once right away. After that, OnReadable
 * drains events and calls ReportFocus whenever _NET_ACTIVE_WINDOW changed. ReportFocus and
 * OpenApplications read window properties through Connection, turning each window into ids from
 * WM_CLASS and _GTK_APPLICATION_ID. A broken connection found along the way goes to Lose, which
 * tears the connection down, clears the focus listener and calls the gone listener once.
 */
#include "platform/X11FocusSource.h"

#include "base/Trace.h"

#include <QSocketNotifier>

// X headers after Qt's: they define None and Bool as macros.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// xcb hands out replies allocated with malloc that the caller must free; Reply owns one and frees
// it with std::free.
template <typename T>
struct FreeReply {
    void operator()(T* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// Property values are small; more than this is no window name.
constexpr uint32_t kMaxPropertyLongs = 1024;

// Appends id unless it is empty or already present with exactly the same bytes, so WM_CLASS
// "gimp\0gimp" yields one id while "gimp" and "Gimp" stay two.
void AddId(std::vector<std::string>& ids, std::string id)
{
    if (id.empty())
        return;
    for (const std::string& known : ids) {
        if (known == id)
            return;
    }
    ids.push_back(std::move(id));
}

} // namespace

// All xcb state of one source; it is destroyed whole when Start fails partway or the display goes
// away, and that closes the connection.
class X11FocusSource::Connection {
public:
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = 0;
    xcb_atom_t clientList = 0;
    xcb_atom_t gtkApplicationId = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        // The notifier goes first so it stops watching the descriptor before xcb_disconnect closes
        // it.
        notifier.reset();
        if (x)
            xcb_disconnect(x);
    }

    bool Broken() const { return xcb_connection_has_error(x) != 0; }

    // Interns the atom (only_if_exists is 0, so the server creates it if needed) and waits for the
    // reply; 0 when no reply came, which callers treat as absent.
    xcb_atom_t Atom(const char* name) const
    {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : 0;
    }

    // Reads up to kMaxPropertyLongs 32-bit units of the property and waits for the reply. A reply
    // of type None means the window lacks the property, so it becomes null and callers test only
    // for null before checking the format.
    Reply<xcb_get_property_reply_t> Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, kMaxPropertyLongs), nullptr));
        if (reply && reply->type == XCB_ATOM_NONE)
            reply.reset();
        return reply;
    }

    std::vector<xcb_window_t> Windows(xcb_window_t window, xcb_atom_t property) const
    {
        std::vector<xcb_window_t> windows;
        const auto reply = Property(window, property, XCB_ATOM_WINDOW);
        if (!reply || reply->format != 32)
            return windows;
        // The value length is in bytes; with format 32 each window takes four, so 8 bytes give two
        // windows.
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        windows.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
        return windows;
    }

    std::vector<std::string> Ids(xcb_window_t window) const
    {
        std::vector<std::string> ids;
        if (window == XCB_WINDOW_NONE)
            return ids;
        // Instance and class, each ended by a zero byte (a last one may lack it).
        if (const auto wmClass = Property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING); wmClass && wmClass->format == 8) {
            const char* data = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
            const std::string value(data, static_cast<size_t>(xcb_get_property_value_length(wmClass.get())));
            size_t start = 0;
            // At most two parts are taken. For "navigator\0Firefox\0" the first pass ends at the
            // zero at 9, giving "navigator", and the second starts at 10, giving "Firefox"; a
            // missing final zero makes the end the value's size.
            for (int part = 0; part < 2 && start < value.size(); ++part) {
                size_t end = value.find('\0', start);
                if (end == std::string::npos)
                    end = value.size();
                AddId(ids, value.substr(start, end - start));
                start = end + 1;
            }
        }
        if (gtkApplicationId != 0) {
            // Any property type is accepted here, unlike WM_CLASS; only 8-bit data is read, and
            // the id is cut at its first zero byte.
            if (const auto gtk = Property(window, gtkApplicationId, XCB_GET_PROPERTY_TYPE_ANY); gtk && gtk->format == 8) {
                const char* data = static_cast<const char*>(xcb_get_property_value(gtk.get()));
                std::string id(data, static_cast<size_t>(xcb_get_property_value_length(gtk.get())));
                id.erase(std::find(id.begin(), id.end(), '\0'), id.end());
                AddId(ids, std::move(id));
            }
        }
        return ids;
    }
};

X11FocusSource::X11FocusSource(std::string displayName) : displayName_(std::move(displayName)) {}

X11FocusSource::~X11FocusSource() = default;

bool X11FocusSource::Start(FocusListener onFocus, GoneListener onGone)
{
    if (connection_)
        return false;
    // The connection lives in a local until it is fully set up: every early return destroys it and
    // disconnects, leaving connection_ null so Start may be tried again.
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->x = xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), &screenNumber);
    if (connection->Broken()) {
        Trace("focus", "X11: cannot connect to the display %s", displayName_.empty() ? "$DISPLAY" : displayName_.c_str());
        return false;
    }
    // xcb_connect reported the default screen's number; the roots iterator is stepped to it, and
    // Start fails if the display has fewer screens.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->x));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return false;
    connection->root = screens.data->root;
    connection->activeWindow = connection->Atom("_NET_ACTIVE_WINDOW");
    connection->clientList = connection->Atom("_NET_CLIENT_LIST");
    connection->gtkApplicationId = connection->Atom("_GTK_APPLICATION_ID");
    // Only _NET_ACTIVE_WINDOW is required; the client list and GTK id atoms are not checked here.
    if (connection->activeWindow == 0 || connection->Broken())
        return false;
    // Only property changes on the root are asked for. The flush sends the request now, because no
    // reply follows that would push it out.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection->x, connection->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection->x);

    connection->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection->x), QSocketNotifier::Read);
    QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    connection_ = std::move(connection);
    onFocus_ = std::move(onFocus);
    onGone_ = std::move(onGone);
    // The first report runs synchronously inside Start. If it finds the connection broken, Lose
    // has already reset connection_ and called onGone, and Start returns false.
    ReportFocus();
    return connection_ != nullptr;
}

void X11FocusSource::OnReadable()
{
    // Replies read while reporting may bring events along into the
    // connection's queue, where the socket no longer shows them: poll again
    // until a round finds no change.
    for (;;) {
        if (!connection_)
            return;
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->x)) {
            // The high bit marks events sent by other clients; masking it lets a sent
            // PropertyNotify count like one from the server. Only a change of the root's
            // active-window property sets changed, and every event is freed.
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                changed = changed || (notify->window == connection_->root && notify->atom == connection_->activeWindow);
            }
            std::free(event);
        }
        if (connection_->Broken()) {
            Lose();
            return;
        }
        if (!changed)
            return;
        ReportFocus();
    }
}

void X11FocusSource::ReportFocus()
{
    // _NET_ACTIVE_WINDOW holds one window; when it is unset or empty, the listener gets an
    // application with no ids.
    const std::vector<xcb_window_t> active = connection_->Windows(connection_->root, connection_->activeWindow);
    FocusedApplication application;
    if (!active.empty())
        application.ids = connection_->Ids(active.front());
    // Checked after the reads, whose replies come back null on a broken connection, so a lost
    // display is reported as gone rather than as an empty focus.
    if (connection_->Broken()) {
        Lose();
        return;
    }
    if (onFocus_)
        onFocus_(application);
}

void X11FocusSource::Lose()
{
    Trace("focus", "X11: the display went away; following stops");
    // Closed from a later event-loop turn: this may run inside the notifier's
    // own signal.
    if (connection_ && connection_->notifier) {
        connection_->notifier->setEnabled(false);
        // release hands the notifier to deleteLater so the unique_ptr does not delete it now;
        // setEnabled(false) first stops further activations before that turn.
        connection_->notifier.release()->deleteLater();
    }
    connection_.reset();
    onFocus_ = nullptr;
    // onGone_ is moved into a local and cleared before the call, so a second Lose, even one
    // reached from inside the listener, calls nothing.
    if (GoneListener gone = std::move(onGone_)) {
        onGone_ = nullptr;
        gone();
    }
}

std::vector<std::string> X11FocusSource::OpenApplications()
{
    std::vector<std::string> applications;
    if (!connection_)
        return applications;
    std::vector<xcb_window_t> windows = connection_->Windows(connection_->root, connection_->clientList);
    // An empty list, whether the property is missing or holds no windows, falls back to the root's
    // direct children; those without either id property give no ids and are skipped below.
    if (windows.empty()) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_->x, xcb_query_tree(connection_->x, connection_->root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    // Each window contributes its first id, normally the WM_CLASS instance, unless an id equal to
    // it ignoring ASCII case is listed already.
    for (const xcb_window_t window : windows) {
        const std::vector<std::string> ids = connection_->Ids(window);
        if (ids.empty())
            continue;
        const bool known = std::any_of(applications.begin(), applications.end(), [&](const std::string& id) {
            return strcasecmp(id.c_str(), ids.front().c_str()) == 0;
        });
        if (!known)
            applications.push_back(ids.front());
    }
    // A broken connection ends following, but the ids read before the break are still returned.
    if (connection_->Broken())
        Lose();
    return applications;
}
