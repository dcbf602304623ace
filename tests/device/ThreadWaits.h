#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Waiting for what other threads do, in the device tests.

// Far above what any of these waits needs, far below the 3 s read time-out that
// a watcher must not wait out.
inline constexpr std::chrono::seconds kPatience{2};

// Collects calls from other threads and lets the test wait for them.
template <typename Item>
class Inbox {
public:
    void Add(Item item)
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        arrived_.notify_all();
    }
    bool WaitFor(size_t count, std::chrono::milliseconds timeout = kPatience)
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return items_.size() >= count; });
    }
    std::vector<Item> Items() const
    {
        std::lock_guard lock(mutex_);
        return items_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Item> items_;
};

// True as soon as predicate holds, false if it did not within kPatience.
template <typename Predicate>
bool Eventually(Predicate predicate)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
