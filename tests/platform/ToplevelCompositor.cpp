/*
 * Serves the wlr foreign toplevel management protocol from a bare wl_display on a thread of its
 * own. Calls from the test thread never touch Wayland state. Post queues a closure under mutex_
 * and bumps an eventfd, and OnWake drains the queue on the compositor's thread and runs the
 * closures in order. The closures edit State, which holds the bound managers and the scripted
 * toplevels, and send events to every handle. Bind announces the existing toplevels to each new
 * manager, and destroy callbacks remove resources from both lists as clients drop them.
 */
#include "platform/ToplevelCompositor.h"

#include "wlr-foreign-toplevel-management-unstable-v1-server-protocol.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <cstdint>

namespace {

// A scripted toplevel: id is the test's own number, and handles holds one handle resource per
// bound manager.
struct Toplevel {
    int id = 0;
    std::string appId;
    bool activated = false;
    std::vector<wl_resource*> handles; // one per bound client
};

// An empty states array means no state; an activated toplevel carries just the activated value.
void SendState(wl_resource* handle, bool activated)
{
    wl_array states;
    wl_array_init(&states);
    if (activated) {
        auto* value = static_cast<uint32_t*>(wl_array_add(&states, sizeof(uint32_t)));
        *value = ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    }
    zwlr_foreign_toplevel_handle_v1_send_state(handle, &states);
    wl_array_release(&states);
}

void Ignore(wl_client*, wl_resource*) {}

void DestroyResource(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}

// Client requests on a handle are accepted and ignored, apart from destroy, which frees the
// resource and so runs OnHandleDestroyed.
const struct zwlr_foreign_toplevel_handle_v1_interface kHandleRequests = {
    .set_maximized = Ignore,
    .unset_maximized = Ignore,
    .set_minimized = Ignore,
    .unset_minimized = Ignore,
    .activate = [](wl_client*, wl_resource*, wl_resource*) {},
    .close = Ignore,
    .set_rectangle = [](wl_client*, wl_resource*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    .destroy = DestroyResource,
    .set_fullscreen = [](wl_client*, wl_resource*, wl_resource*) {},
    .unset_fullscreen = Ignore,
};

} // namespace

struct ToplevelCompositor::State {
    std::vector<wl_resource*> managers;
    std::vector<Toplevel> toplevels;

    // The returned pointer points into the vector and goes stale once toplevels grows or shrinks,
    // so callers use it at once.
    Toplevel* Find(int id)
    {
        auto it = std::find_if(toplevels.begin(), toplevels.end(), [id](const Toplevel& t) { return t.id == id; });
        return it == toplevels.end() ? nullptr : &*it;
    }

    // Creates a server-side handle (new id 0) at the manager's version and sends toplevel, app_id,
    // state and done in that order; leaving out app_id for an empty id is how a toplevel that
    // never named itself looks.
    void Announce(wl_resource* manager, Toplevel& toplevel)
    {
        wl_resource* handle = wl_resource_create(wl_resource_get_client(manager),
                                                 &zwlr_foreign_toplevel_handle_v1_interface,
                                                 wl_resource_get_version(manager), 0);
        wl_resource_set_implementation(handle, &kHandleRequests, this, &State::OnHandleDestroyed);
        toplevel.handles.push_back(handle);
        zwlr_foreign_toplevel_manager_v1_send_toplevel(manager, handle);
        if (!toplevel.appId.empty())
            zwlr_foreign_toplevel_handle_v1_send_app_id(handle, toplevel.appId.c_str());
        SendState(handle, toplevel.activated);
        zwlr_foreign_toplevel_handle_v1_send_done(handle);
    }

    // A handle can outlive its toplevel after Close, so the search over all toplevels may remove
    // nothing.
    static void OnHandleDestroyed(wl_resource* handle)
    {
        auto* state = static_cast<State*>(wl_resource_get_user_data(handle));
        for (auto& toplevel : state->toplevels)
            std::erase(toplevel.handles, handle);
    }

    static void OnManagerDestroyed(wl_resource* manager)
    {
        std::erase(static_cast<State*>(wl_resource_get_user_data(manager))->managers, manager);
    }

    // A client that binds late still learns every toplevel open at that moment, which is what Sync
    // relies on.
    static void Bind(wl_client* client, void* data, uint32_t version, uint32_t id)
    {
        static const struct zwlr_foreign_toplevel_manager_v1_interface kManagerRequests = {
            .stop = [](wl_client*, wl_resource* manager) {
                zwlr_foreign_toplevel_manager_v1_send_finished(manager);
                wl_resource_destroy(manager);
            },
        };
        auto* state = static_cast<State*>(data);
        wl_resource* manager = wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface, int(version), id);
        wl_resource_set_implementation(manager, &kManagerRequests, state, &State::OnManagerDestroyed);
        state->managers.push_back(manager);
        for (auto& toplevel : state->toplevels)
            state->Announce(manager, toplevel);
    }
};

ToplevelCompositor::ToplevelCompositor(bool offerList) : state_(std::make_unique<State>())
{
    display_ = wl_display_create();
    // The socket gets a free name in XDG_RUNTIME_DIR; when none can be made, socket_ stays empty,
    // Listening reports false and no thread starts.
    const char* socket = wl_display_add_socket_auto(display_);
    if (socket == nullptr)
        return;
    if (offerList)
        wl_global_create(display_, &zwlr_foreign_toplevel_manager_v1_interface, 3, state_.get(), &State::Bind);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wakeSource_ = wl_event_loop_add_fd(wl_display_get_event_loop(display_), wakeFd_, WL_EVENT_READABLE,
                                       &ToplevelCompositor::OnWake, this);
    socket_ = socket;
    // From here on display_ and state_ belong to the thread.
    thread_ = std::thread([this] { wl_display_run(display_); });
}

ToplevelCompositor::~ToplevelCompositor()
{
    // End's closure makes wl_display_run return on the thread, which is what lets join finish.
    if (thread_.joinable()) {
        End();
        thread_.join();
    }
    if (wakeSource_)
        wl_event_source_remove(wakeSource_);
    // After the join, the destructor's thread owns the display again and can free the clients and
    // the display.
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void ToplevelCompositor::Post(std::function<void()> change)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(change));
    }
    const uint64_t one = 1;
    // eventfd adds up the written values, so several posts before a wake cause one readable event,
    // and OnWake still drains them all.
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

int ToplevelCompositor::OnWake(int fd, unsigned int, void* data)
{
    auto* self = static_cast<ToplevelCompositor*>(data);
    uint64_t count = 0;
    // Reading resets the eventfd counter, so the fd stays quiet until the next Post.
    [[maybe_unused]] auto read = ::read(fd, &count, sizeof count);
    std::vector<std::function<void()>> changes;
    {
        std::lock_guard lock(self->mutex_);
        // The queue is swapped under the lock and the changes run outside it, so the test can keep
        // posting while they run.
        changes.swap(self->queue_);
    }
    for (auto& change : changes)
        change();
    return 0;
}

void ToplevelCompositor::Open(int id, const std::string& appId)
{
    Post([this, id, appId] {
        // A new toplevel starts not activated and is announced to every manager already bound.
        state_->toplevels.push_back({id, appId, false, {}});
        for (wl_resource* manager : state_->managers)
            state_->Announce(manager, state_->toplevels.back());
    });
}

void ToplevelCompositor::SetAppId(int id, const std::string& appId)
{
    Post([this, id, appId] {
        Toplevel* toplevel = state_->Find(id);
        toplevel->appId = appId;
        for (wl_resource* handle : toplevel->handles) {
            zwlr_foreign_toplevel_handle_v1_send_app_id(handle, appId.c_str());
            zwlr_foreign_toplevel_handle_v1_send_done(handle);
        }
    });
}

void ToplevelCompositor::Activate(int id)
{
    Post([this, id] {
        auto tell = [](Toplevel& toplevel, bool activated) {
            toplevel.activated = activated;
            for (wl_resource* handle : toplevel.handles) {
                SendState(handle, activated);
                zwlr_foreign_toplevel_handle_v1_send_done(handle);
            }
        };
        // The target is told first, then every other toplevel still marked activated; with 1
        // active, Activate(2) sends activated to 2 and then an empty state to 1.
        tell(*state_->Find(id), true);
        for (auto& toplevel : state_->toplevels) {
            if (toplevel.id != id && toplevel.activated)
                tell(toplevel, false);
        }
    });
}

void ToplevelCompositor::Close(int id)
{
    Post([this, id] {
        Toplevel* toplevel = state_->Find(id);
        // The handles live on until each client destroys its own.
        for (wl_resource* handle : toplevel->handles)
            zwlr_foreign_toplevel_handle_v1_send_closed(handle);
        std::erase_if(state_->toplevels, [id](const Toplevel& t) { return t.id == id; });
    });
}

void ToplevelCompositor::Finish()
{
    Post([this] {
        // The loop runs over a copy because each wl_resource_destroy runs OnManagerDestroyed,
        // which erases from managers.
        for (wl_resource* manager : std::vector<wl_resource*>(state_->managers)) {
            zwlr_foreign_toplevel_manager_v1_send_finished(manager);
            wl_resource_destroy(manager);
        }
    });
}

void ToplevelCompositor::End()
{
    Post([this] {
        // Clients are disconnected first so that they see the hang-up, and then the run loop is
        // told to stop.
        wl_display_destroy_clients(display_);
        wl_display_terminate(display_);
    });
}

bool ToplevelCompositor::Sync()
{
    // The promise is shared because std::function needs a copyable closure. The queue runs in
    // order, so once this closure runs every earlier change has run; the call returns false after
    // five seconds without it.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    Post([done] { done->set_value(); });
    return future.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}
