#pragma once

#include "device/HidTransport.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Carries a keyboard's requests for a PC-side action to the program. The
// keyboard sends them as input report 5 (05 00 <action id> 00) on its request
// interface (usage page 0xFFFF, usage 1); the watcher's own thread reads that
// interface and calls back with (device type, action id) for each one.
//
// The thread reads with a time-out of 3 s and pauses 10 ms after a failed or
// empty read; once the interface is gone (the keyboard was pulled out) it
// waits for the next Open. Open and Stop never wait for a read: the read in progress is
// cancelled and the thread ends or reopens at once, so the window that owns
// the watcher never freezes on a plug or at the close.
//
// Start, Open and Stop belong to one thread (the window's); the callback runs
// on the reading thread and must not call them.
class PresenceWatcher {
public:
    using RequestCallback = std::function<void(int32_t deviceType, uint8_t actionId)>;

    PresenceWatcher(std::shared_ptr<HidTransport> transport, RequestCallback onRequest);
    ~PresenceWatcher();
    PresenceWatcher(const PresenceWatcher&) = delete;
    PresenceWatcher& operator=(const PresenceWatcher&) = delete;

    // Watches the keyboard with these ids and opens it (see Open).
    void Start(int32_t vendorId, int32_t productId, int32_t deviceType);
    // Closes the request interface and looks for it again among the present
    // interfaces; reading goes on if it is found. Returns at once: the search
    // and the open run on the reading thread.
    void Open();
    // Ends the reading thread and closes the interface.
    void Stop();

    // For tests and benchmarks: the number of times the request interface was
    // opened, and whether it is open now with no reopen or stop pending (so
    // that reports sent from now on are read).
    int OpenCount() const;
    bool IsReading() const;

private:
    void Run();
    // Reads until quit or reopen is asked for, or the interface is gone.
    void ReadLoop(HidConnection& connection);
    std::unique_ptr<HidConnection> FindRequestInterface() const;
    bool InterruptedLocked() const { return quit_ || reopen_; }
    // Pauses like a sleep, but returns early when interrupted.
    void Pause(int milliseconds);

    const std::shared_ptr<HidTransport> transport_;
    const RequestCallback onRequest_;
    // Written by Start before the thread starts, read by the thread.
    int32_t vendorId_ = 0;
    int32_t productId_ = 0;
    int32_t deviceType_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool reopen_ = false;
    HidConnection* reading_ = nullptr; // owned by the thread; cancelled to wake it
    int openCount_ = 0;
    std::thread thread_;
};
