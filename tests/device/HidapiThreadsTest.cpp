#include "device/HidapiTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The real library on several threads at once. With no HID device present,
// each enumeration sets and frees hidapi's error text, which is what freed
// it twice before the calls took turns; AddressSanitizer catches a repeat.
TEST(HidapiTransportThreads, EnumerateFromFourThreads)
{
    HidapiTransport transport;
    std::atomic<bool> stop{false};
    std::atomic<long> enumerations{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                transport.Enumerate();
                ++enumerations;
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the time the calls have to meet
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(enumerations.load(), 4);
}

} // namespace
