#pragma once

#include "device/HidTransport.h"

#include <cstdint>
#include <span>

// One read from a non-blocking descriptor that another thread can cut short:
// waits at most timeoutMs for input on fd, or until cancelFd (an eventfd or
// the read end of a pipe) becomes readable. Returns the bytes read, 0 when
// nothing came in time, -1 when cancelFd is readable (it stays so: every later
// call returns -1 too) or fd is no descriptor, and kHidInterfaceGone when fd
// hung up or failed (a device node whose device is gone).
int ReadUnlessCancelled(int fd, int cancelFd, std::span<uint8_t> data, int timeoutMs);
