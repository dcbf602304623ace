/*
 * Follows the focused application on compositors that offer the wlroots foreign toplevel list.
 * CreateWlrFocusSource connects to the Wayland display, finds the manager global, binds it at
 * version 3 or lower and waits one roundtrip for the first toplevel list. Static listener
 * callbacks keep one Toplevel per handle, staging app id and activated state and committing them
 * on done. Start hooks the display's socket into Qt's event loop. After each batch of events,
 * Report compares the focused app id with the last one reported and calls the focus listener on a
 * change. A failed connection or a closed list goes to Lose, which stops the notifiers and calls
 * the gone listener once.
 */
#include "platform/WlrFocusSource.h"

#include "base/Text.h"
#include "base/Trace.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Tag for every trace line from this source.
constexpr const char* kTrace = "wlroots focus";
// Version 3 only adds the parent event, which is of no interest here but
// must have a handler.
constexpr uint32_t kManagerVersion = 3;

// Declared ahead so Toplevel can point back at its source.
class WlrFocusSource;

// One open toplevel as the compositor last described it. Events change the
// pending fields; `done` makes them current, so a change seen in several
// events is taken at once.
struct Toplevel {
    // Handle callbacks get only the Toplevel as their data; OnDone and OnClosed reach the source
    // through this pointer.
    WlrFocusSource* owner = nullptr;
    // Destroyed by Remove when the toplevel closes, or by the source's destructor.
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string appId;
    std::string pendingAppId;
    bool activated = false;
    bool pendingActivated = false;
    // ActiveToplevel and OpenApplications skip a toplevel until its first done, so half-described
    // windows never count.
    bool described = false;   // had its first done
    // Stamped from the source's activations_ counter each time the toplevel becomes activated. If
    // A got 1 and B later got 2 while A still reports activated, B is the focus.
    uint64_t activatedAt = 0; // with several seats the latest activation wins
};

class WlrFocusSource final : public FocusSource {
public:
    // The manager listener is added at once so the toplevel events of the first roundtrip are
    // caught. The source owns display and manager from here on.
    WlrFocusSource(wl_display* display, zwlr_foreign_toplevel_manager_v1* manager)
        : display_(display), manager_(manager)
    {
        zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManagerListener, this);
    }

    ~WlrFocusSource() override
    {
        // The notifiers go first so no socket callback runs during teardown. manager_ is null once
        // OnFinished has destroyed it, so it is not destroyed twice.
        readNotifier_.reset();
        writeNotifier_.reset();
        for (auto& toplevel : toplevels_)
            zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
        if (manager_)
            zwlr_foreign_toplevel_manager_v1_destroy(manager_);
        wl_display_disconnect(display_);
    }

    WlrFocusSource(const WlrFocusSource&) = delete;
    WlrFocusSource& operator=(const WlrFocusSource&) = delete;

    const char* Name() const override { return "wlroots"; }

    // Waits for the compositor's first description of the open toplevels.
    bool ReadInitialList()
    {
        // The roundtrip dispatches the toplevel, state and done events that fill toplevels_; it
        // gives a negative value, with errno set, when the connection fails.
        if (wl_display_roundtrip(display_) < 0) {
            Trace(kTrace, "the compositor did not answer: %s", std::strerror(errno));
            return false;
        }
        if (finished_) {
            Trace(kTrace, "the compositor closed the toplevel list at once");
            return false;
        }
        return true;
    }

    bool Start(FocusListener onFocus, GoneListener onGone) override
    {
        // Start runs once; a source that has already been lost refuses.
        if (started_ || gone_)
            return false;
        started_ = true;
        onFocus_ = std::move(onFocus);
        onGone_ = std::move(onGone);
        const int fd = wl_display_get_fd(display_);
        // The read notifier drives OnReadable; the write notifier stays off until a flush finds
        // the socket full.
        readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
        writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        writeNotifier_->setEnabled(false);
        QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] { OnWritable(); });
        // Events read during ReadInitialList but not dispatched yet are handled first, and destroy
        // requests queued by Remove are sent.
        if (wl_display_dispatch_pending(display_) < 0 || !Flush()) {
            Lose("the connection to the compositor failed");
            // True after a loss means the start was taken and the gone listener has already run.
            return true;
        }
        if (finished_) {
            Lose("the compositor closed the toplevel list");
            return true;
        }
        // reported_ starts as the current focus, so Report only fires on a later change. The
        // initial focus is told only when some toplevel is active.
        reported_ = Focused();
        if (ActiveToplevel() != nullptr && onFocus_) {
            // Copies on the stack keep the call valid even if the listener frees this object and
            // its members.
            const FocusListener listener = onFocus_; // the listener may destroy this source
            const FocusedApplication now = reported_;
            listener(now);
        }
        return true;
    }

    // One entry per app id in the order the toplevels opened; windows sharing an id add nothing,
    // and toplevels without an id are left out.
    std::vector<std::string> OpenApplications() override
    {
        std::vector<std::string> ids;
        for (const auto& toplevel : toplevels_) {
            if (toplevel->described && !toplevel->appId.empty()
                && std::find(ids.begin(), ids.end(), toplevel->appId) == ids.end())
                ids.push_back(toplevel->appId);
        }
        return ids;
    }

private:
    void OnReadable()
    {
        if (gone_)
            return;
        // libwayland's reading order: prepare_read fails while events are queued, so those are
        // dispatched first; then the socket is read, and what arrived is dispatched.
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0)
                return Lose("the connection to the compositor failed");
        }
        if (wl_display_read_events(display_) < 0)
            return Lose("the compositor is gone");
        if (wl_display_dispatch_pending(display_) < 0)
            return Lose("the connection to the compositor failed");
        if (finished_)
            return Lose("the compositor closed the toplevel list");
        // Callbacks may have queued destroy requests through Remove; they are sent before the
        // focus is checked.
        if (!Flush())
            return Lose("the compositor is gone");
        // Report comes last because its listener may destroy this source.
        Report();
    }

    void OnWritable()
    {
        if (gone_)
            return;
        if (!Flush())
            Lose("the compositor is gone");
    }

    // Sends queued requests (a toplevel's destroy); a full socket is retried
    // when it can take more.
    bool Flush()
    {
        // wl_display_flush gives -1 with errno EAGAIN when the socket buffer is full; the write
        // notifier then calls OnWritable to try again.
        if (wl_display_flush(display_) >= 0) {
            writeNotifier_->setEnabled(false);
            return true;
        }
        if (errno == EAGAIN) {
            writeNotifier_->setEnabled(true);
            return true;
        }
        // Any other error counts as a lost connection; callers pass it to Lose.
        return false;
    }

    // Each of Lose and Report calls a listener as its last step, and callers
    // return right after: a listener may destroy this source.
    void Lose(const char* reason)
    {
        // gone_ makes OnReadable and OnWritable return at once from now on. The focus listener is
        // dropped and the gone listener moved out, so it can run only once.
        gone_ = true;
        Trace(kTrace, "%s; no more focus changes", reason);
        readNotifier_->setEnabled(false);
        writeNotifier_->setEnabled(false);
        onFocus_ = nullptr;
        const GoneListener listener = std::move(onGone_);
        onGone_ = nullptr;
        if (listener)
            listener();
    }

    void Report()
    {
        FocusedApplication now = Focused();
        // Nothing is told when the focused ids are unchanged, such as a switch between two windows
        // of one application.
        if (now == reported_)
            return;
        reported_ = now;
        const FocusListener listener = onFocus_;
        if (listener)
            listener(now);
    }

    const Toplevel* ActiveToplevel() const
    {
        // Only described, activated toplevels compete; the latest activation stamp wins.
        const Toplevel* active = nullptr;
        for (const auto& toplevel : toplevels_) {
            if (toplevel->described && toplevel->activated
                && (active == nullptr || toplevel->activatedAt > active->activatedAt))
                active = toplevel.get();
        }
        return active;
    }

    FocusedApplication Focused() const
    {
        // ids stay empty both without an active toplevel and when the active one has no app id, so
        // these two cases look alike to Report.
        FocusedApplication focused;
        const Toplevel* active = ActiveToplevel();
        if (active != nullptr && !active->appId.empty())
            focused.ids.push_back(active->appId);
        return focused;
    }

    // The destroy request is queued here and sent by the next Flush. Erasing frees the Toplevel,
    // so the pointer is dangling afterwards.
    void Remove(Toplevel* toplevel)
    {
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
        std::erase_if(toplevels_, [toplevel](const auto& entry) { return entry.get() == toplevel; });
    }

    static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto* self = static_cast<WlrFocusSource*>(data);
        // Each Toplevel lives on the heap so the pointer handed to libwayland as listener data
        // stays valid when the vector grows.
        auto toplevel = std::make_unique<Toplevel>();
        toplevel->owner = self;
        toplevel->handle = handle;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, toplevel.get());
        self->toplevels_.push_back(std::move(toplevel));
    }

    // The compositor destroys the manager after this event.
    static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager)
    {
        auto* self = static_cast<WlrFocusSource*>(data);
        // manager_ is cleared so the destructor skips it. finished_ is checked by the callers
        // after dispatching, which then call Lose.
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        self->manager_ = nullptr;
        self->finished_ = true;
    }

    // Title, output enter and leave, and parent are ignored, but libwayland needs a handler for
    // every event of the bound version.
    static void OnTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}

    static void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId)
    {
        // Clients choose their app id freely; keep it well-formed UTF-8.
        static_cast<Toplevel*>(data)->pendingAppId = appId ? TextToUtf8(Utf8ToText(appId)) : std::string();
    }

    static void OnOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

    static void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
    {
        auto* toplevel = static_cast<Toplevel*>(data);
        // The wl_array holds the states as uint32_t values; its size counts bytes.
        const auto* values = static_cast<const uint32_t*>(states->data);
        const size_t count = states->size / sizeof(uint32_t);
        toplevel->pendingActivated = std::find(values, values + count,
                                               uint32_t(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED))
                                     != values + count;
    }

    static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*)
    {
        auto* toplevel = static_cast<Toplevel*>(data);
        // A new stamp is given only on the change into activated, a first done included; further
        // dones while it stays activated keep the old stamp.
        if (toplevel->pendingActivated && !(toplevel->described && toplevel->activated))
            toplevel->activatedAt = ++toplevel->owner->activations_;
        toplevel->appId = toplevel->pendingAppId;
        toplevel->activated = toplevel->pendingActivated;
        toplevel->described = true;
    }

    static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1*)
    {
        auto* toplevel = static_cast<Toplevel*>(data);
        // After closed the compositor sends nothing more for this handle, so it is destroyed and
        // its Toplevel freed.
        toplevel->owner->Remove(toplevel);
    }

    static void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    // The listener members follow the protocol's event order: title, app id, output enter, output
    // leave, state, done, closed, parent.
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{&OnToplevel, &OnFinished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener{
        &OnTitle, &OnAppId, &OnOutput, &OnOutput, &OnState, &OnDone, &OnClosed, &OnParent};

    wl_display* display_;
    zwlr_foreign_toplevel_manager_v1* manager_;
    std::vector<std::unique_ptr<Toplevel>> toplevels_; // in the order they opened
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    FocusListener onFocus_;
    GoneListener onGone_;
    FocusedApplication reported_;
    // Only ever grows, so a later activation always has a larger stamp.
    uint64_t activations_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool gone_ = false;
};

// name stays 0 when the registry offers no manager, and the code treats 0 as absent.
struct ManagerGlobal {
    uint32_t name = 0;
    uint32_t version = 0;
};

// When several manager globals are offered, the last one seen is kept.
void OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
{
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0)
        *static_cast<ManagerGlobal*>(data) = {name, version};
}

// A global that goes away later is ignored.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

} // namespace

FocusSourcePtr CreateWlrFocusSource()
{
    // Without these libwayland would try the default socket name, which on an
    // X11 session may belong to some unrelated compositor.
    if (std::getenv("WAYLAND_DISPLAY") == nullptr && std::getenv("WAYLAND_SOCKET") == nullptr) {
        Trace(kTrace, "not a Wayland session");
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        Trace(kTrace, "cannot connect to the Wayland display: %s", std::strerror(errno));
        return nullptr;
    }
    ManagerGlobal global;
    static constexpr wl_registry_listener kRegistryListener{&OnGlobal, &OnGlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &global);
    // The roundtrip makes the registry announce every global before the check below.
    const bool answered = wl_display_roundtrip(display) >= 0;
    if (!answered || global.name == 0) {
        if (answered)
            Trace(kTrace, "the compositor offers no foreign toplevel list");
        else
            Trace(kTrace, "the compositor did not answer: %s", std::strerror(errno));
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return nullptr;
    }
    // Binding at the lower of the offered and supported versions keeps the compositor from sending
    // events the listener has no handler for.
    auto* manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, global.name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(global.version, kManagerVersion)));
    // The registry is only needed for the bind.
    wl_registry_destroy(registry);
    auto source = std::make_unique<WlrFocusSource>(display, manager);
    // On failure the source is destroyed here, and its destructor disconnects the display.
    if (!source->ReadInitialList())
        return nullptr;
    return source;
}
