/*
 * Watches device events through libudev on a thread of its own. Start builds a Connection
 * (context, a monitor filtered to the subsystem, and a wake-up eventfd); if any step fails, that
 * partial connection is released. Run polls the monitor and the eventfd, turns each add, change or
 * remove into an interface path and hands it to Deliver. Stop signals the eventfd, joins the
 * thread and only then frees the Connection. The listener is read and called under listenerMutex_.
 */
#include "device/PresenceMonitor.h"

#include "base/Trace.h"
#include "device/InterfacePath.h"

#include <libudev.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// udevd creates its control socket when it starts; libudev's own callers test
// for it the same way.
bool UdevdRuns()
{
    return ::access("/run/udev/control", F_OK) == 0;
}

} // namespace

struct PresenceMonitor::Connection {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    int wakeFd = -1;

    // Releases only what was made, so an early return in Start that drops a partial Connection
    // leaves nothing open.
    ~Connection()
    {
        if (monitor != nullptr)
            udev_monitor_unref(monitor);
        if (context != nullptr)
            udev_unref(context);
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
};

PresenceMonitor::PresenceMonitor() : PresenceMonitor(Options{}) {}

PresenceMonitor::PresenceMonitor(Options options) : options_(std::move(options)) {}

PresenceMonitor::~PresenceMonitor()
{
    Stop();
}

bool PresenceMonitor::Start()
{
    // Calling Start while the monitor runs returns true and keeps the first source.
    if (thread_.joinable())
        return true;
    // An explicit source wins; otherwise "udev" is used when udevd's control socket exists and
    // "kernel" when it does not.
    const std::string source = !options_.source.empty() ? options_.source : UdevdRuns() ? "udev" : "kernel";
    auto connection = std::make_unique<Connection>();
    connection->context = udev_new();
    if (connection->context != nullptr)
        connection->monitor = udev_monitor_new_from_netlink(connection->context, source.c_str());
    if (connection->monitor == nullptr) {
        Trace("presence", "no %s device monitor: %s", source.c_str(), std::strerror(errno));
        return false;
    }
    if (udev_monitor_filter_add_match_subsystem_devtype(connection->monitor, options_.subsystem.c_str(),
                                                        nullptr) < 0 ||
        udev_monitor_enable_receiving(connection->monitor) < 0) {
        Trace("presence", "cannot listen to %s device events: %s", source.c_str(), std::strerror(errno));
        return false;
    }
    connection->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (connection->wakeFd < 0) {
        Trace("presence", "no wake-up descriptor for the device monitor: %s", std::strerror(errno));
        return false;
    }
    // The thread gets a reference to *connection_, which stays alive until Stop resets it after
    // the join.
    connection_ = std::move(connection);
    source_ = source;
    thread_ = std::thread(&PresenceMonitor::Run, this, std::ref(*connection_));
    Trace("presence", "listening to %s events of %s devices", source.c_str(), options_.subsystem.c_str());
    return true;
}

void PresenceMonitor::Stop()
{
    if (!thread_.joinable())
        return;
    const uint64_t one = 1;
    // The write result is ignored; the eventfd turning readable is what makes poll in Run return.
    [[maybe_unused]] const ssize_t written = ::write(connection_->wakeFd, &one, sizeof one);
    thread_.join();
    // The Connection is freed only after the join, so Run never uses a freed monitor.
    connection_.reset();
    source_.clear();
}

std::string PresenceMonitor::Source() const
{
    return source_;
}

void PresenceMonitor::SetListener(DeviceNotificationListener* listener)
{
    std::lock_guard lock(listenerMutex_);
    // Taking the mutex waits for any delivery in progress, so once SetListener returns, the old
    // listener is not called again.
    listener_ = listener;
}

void PresenceMonitor::Run(Connection& connection)
{
    pollfd fds[2] = {{udev_monitor_get_fd(connection.monitor), POLLIN, 0}, {connection.wakeFd, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            Trace("presence", "device monitor stopped: %s", std::strerror(errno));
            return;
        }
        // The wake-up descriptor is checked first, so Stop ends the thread even while device
        // events are pending.
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents == 0)
            continue;
        udev_device* device = udev_monitor_receive_device(connection.monitor);
        if (device == nullptr)
            continue; // a message that was not for us, or truncated
        const char* action = udev_device_get_action(device);
        const char* devicePath = udev_device_get_devpath(device);
        const char* node = udev_device_get_devnode(device);
        const std::string_view what = action != nullptr ? action : "";
        // A "change" is how udev announces a node again after its rules were
        // reloaded (a newly installed rule may have just given us access), so
        // it counts as an arrival.
        if ((what == "add" || what == "change" || what == "remove") && devicePath != nullptr) {
            // When the device has no node, the sysfs device path serves as the native node.
            const Text path = InterfacePathFromSysfs(devicePath, node != nullptr ? node : devicePath);
            Trace("presence", "%s %s", action, TextToUtf8(path).c_str());
            Deliver(what == "remove" ? DeviceChange::Removal : DeviceChange::Arrival, path);
        }
        // Every received device is released, including those with ignored actions.
        udev_device_unref(device);
    }
}

void PresenceMonitor::Deliver(DeviceChange change, const Text& interfacePath)
{
    std::lock_guard lock(listenerMutex_);
    // The listener runs on the monitor thread with the mutex held, so calling SetListener from
    // inside it would block on the same mutex.
    if (listener_ != nullptr)
        listener_->OnDeviceNotification(change, interfacePath);
}
