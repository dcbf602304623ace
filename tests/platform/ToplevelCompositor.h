#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct wl_display;
struct wl_event_source;

// A Wayland compositor with no windows of its own that offers only the
// foreign toplevel list (or nothing at all), for testing a client of that
// list. It listens in $XDG_RUNTIME_DIR and runs its event loop on a thread
// of its own, so that a client on the test's thread may block on it; the
// test scripts the toplevels and the compositor tells every bound client,
// each change closed by a done event as a real compositor does.
class ToplevelCompositor {
public:
    static constexpr bool kWithoutList = false;
    explicit ToplevelCompositor(bool offerList = true);
    // Ends the compositor if End was not called: clients see the hang-up.
    ~ToplevelCompositor();
    ToplevelCompositor(const ToplevelCompositor&) = delete;
    ToplevelCompositor& operator=(const ToplevelCompositor&) = delete;

    bool Listening() const { return !socket_.empty(); }
    // The name for WAYLAND_DISPLAY.
    const std::string& Socket() const { return socket_; }

    // Scripted changes, carried out in order on the compositor's thread. An
    // empty app id opens a toplevel whose client never set one.
    void Open(int id, const std::string& appId);
    void SetAppId(int id, const std::string& appId);
    // The toplevel becomes the activated one; the one activated before is
    // told it no longer is, in the same burst.
    void Activate(int id);
    void Close(int id);
    // Tells the clients the list is finished, as a compositor shutting the
    // protocol down would.
    void Finish();
    void End();
    // Waits until the changes asked for so far are carried out, so that a
    // client connecting now sees them.
    bool Sync();

private:
    void Post(std::function<void()> change);
    void Run();
    static int OnWake(int fd, unsigned int mask, void* data);

    wl_display* display_ = nullptr;
    wl_event_source* wakeSource_ = nullptr;
    int wakeFd_ = -1;
    std::string socket_;
    std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::thread thread_;

    struct State;
    std::unique_ptr<State> state_; // touched only on the compositor's thread once it runs
};
