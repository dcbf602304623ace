#include "device/CancellableRead.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

int ReadUnlessCancelled(int fd, int cancelFd, std::span<uint8_t> data, int timeoutMs)
{
    if (fd < 0)
        return -1;
    pollfd fds[2] = {{fd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
    int ready = 0;
    do
        ready = ::poll(fds, 2, std::max(timeoutMs, 0));
    while (ready < 0 && errno == EINTR);
    if (ready < 0 || fds[1].revents != 0)
        return -1;
    if (ready == 0)
        return 0;
    if ((fds[0].revents & POLLIN) == 0)
        return kHidInterfaceGone; // POLLHUP or POLLERR without data
    const ssize_t count = ::read(fd, data.data(), data.size());
    if (count < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : kHidInterfaceGone;
    // End of file: the writer of a pipe is gone, which a device node never says.
    if (count == 0)
        return kHidInterfaceGone;
    return static_cast<int>(count);
}
