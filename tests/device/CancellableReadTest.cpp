#include "device/CancellableRead.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A pipe stands in for a device node: its read end is what the reader polls,
// and closing its write end is the hang-up that a pulled device gives.
class CancellableReadTest : public testing::Test {
protected:
    CancellableReadTest()
    {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        input_ = ends[0];
        output_ = ends[1];
        cancel_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    ~CancellableReadTest() override
    {
        for (int fd : {input_, output_, cancel_})
            if (fd >= 0)
                ::close(fd);
    }
    void Cancel()
    {
        const uint64_t one = 1;
        ASSERT_EQ(::write(cancel_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }
    int Read(int timeoutMs = 10) { return ReadUnlessCancelled(input_, cancel_, buffer_, timeoutMs); }

    int input_ = -1;
    int output_ = -1;
    int cancel_ = -1;
    std::array<uint8_t, 4> buffer_{};
};

TEST_F(CancellableReadTest, ReadsWhatArrivedAndWaitsOutTheTimeOtherwise)
{
    const uint8_t report[] = {0x05, 0x00, 0x12, 0x00, 0x99};
    ASSERT_EQ(::write(output_, report, sizeof report), 5);
    EXPECT_EQ(Read(), 4); // at most the buffer
    EXPECT_EQ(buffer_[2], 0x12);
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(Read(), 0);
}

// What was sent before the hang-up is still read; then the node is gone for
// good, at once rather than after the time-out.
TEST_F(CancellableReadTest, HangUpIsGoneAndBadDescriptorFails)
{
    EXPECT_EQ(ReadUnlessCancelled(-1, cancel_, buffer_, 10), -1);
    const uint8_t report[] = {0x05, 0x00, 0x12, 0x00};
    ASSERT_EQ(::write(output_, report, sizeof report), 4);
    ::close(output_);
    output_ = -1;
    EXPECT_EQ(Read(3000), 4);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Read(3000), kHidInterfaceGone);
    EXPECT_EQ(Read(3000), kHidInterfaceGone);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

// Cancelling ends a read that waits for its 3 s time-out at once, and every
// read after it, even with input waiting.
TEST_F(CancellableReadTest, CancelEndsAWaitingReadAndAllLaterOnes)
{
    int result = 0;
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] { result = Read(3000); });
    std::this_thread::sleep_for(20ms);
    Cancel();
    reader.join();
    EXPECT_EQ(result, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

    const uint8_t report[] = {0x05, 0x00, 0x01, 0x00};
    ASSERT_EQ(::write(output_, report, sizeof report), 4);
    EXPECT_EQ(Read(), -1);
}

} // namespace
