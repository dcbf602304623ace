#include "base/StopToken.h"

#include <condition_variable>
#include <mutex>
#include <thread>

bool PauseUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds duration)
{
    if (!stop.stop_possible()) {
        std::this_thread::sleep_for(duration);
        return true;
    }
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock guard(lock);
    // The predicate never holds: only the time or the stop request ends it.
    wake.wait_for(guard, stop, duration, [] { return false; });
    return !stop.stop_requested();
}
