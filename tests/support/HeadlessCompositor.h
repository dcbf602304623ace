#pragma once

#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <memory>
#include <string>

// A Wayland compositor of the test's own with no screen, listening in a
// runtime folder of its own: weston (the reference compositor) or sway (for
// the wlroots protocols, such as the virtual keyboard that wtype types
// through). sway refuses to run as root and then runs as "nobody".
class HeadlessCompositor {
public:
    enum class Kind { Weston, Sway };

    explicit HeadlessCompositor(Kind kind);
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;

    // Whether the compositor listens; otherwise Reason() says why not.
    bool Ready() const { return ready_; }
    const std::string& Reason() const { return reason_; }
    // The socket's full path: a WAYLAND_DISPLAY that needs no runtime folder.
    std::string Display() const { return socket_; }
    // The compositor's runtime folder (XDG_RUNTIME_DIR of its clients).
    std::string Runtime() const { return (folder_.Path() / "run").string(); }
    // sway only: runs a command through its IPC socket (swaymsg); true when
    // sway accepted it.
    bool Command(const std::string& command) const;
    // Ends the compositor, as a crash or a logout would.
    void End() { process_.reset(); }

private:
    TempFolder folder_;
    std::string socket_;
    std::unique_ptr<Subprocess> process_;
    bool ready_ = false;
    std::string reason_;
};
