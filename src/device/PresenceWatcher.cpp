/*
 * Reads a keyboard's request interface on a thread of its own. Start stops any earlier thread,
 * records the ids and calls Open. Open either starts Run or asks the running thread to reopen by
 * setting reopen_ and cancelling the current read. Run waits for a reopen or quit request, finds
 * and opens the interface, publishes it as reading_ and runs ReadLoop until interrupted or until
 * the interface is gone. quit_, reopen_, reading_ and openCount_ are shared under mutex_, and
 * waits wake through wake_.
 */
#include "device/PresenceWatcher.h"

#include "base/Trace.h"
#include "device/DevicePath.h"

#include <array>
#include <chrono>

namespace {

constexpr uint16_t kRequestUsagePage = 0xFFFF;
constexpr uint16_t kRequestUsage = 0x0001;
constexpr uint8_t kRequestReportId = 5;
constexpr size_t kRequestReportLength = 4;
constexpr int kReadTimeoutMs = 3000;
constexpr int kPauseMs = 10;

// Failed, and any value not listed, gives the last wording.
const char* Why(HidOpenStatus status)
{
    switch (status) {
    case HidOpenStatus::Opened: return "opened";
    case HidOpenStatus::NotFound: return "it is gone";
    case HidOpenStatus::PermissionDenied: return "permission denied";
    case HidOpenStatus::Failed: break;
    }
    return "the system refused it";
}

} // namespace

PresenceWatcher::PresenceWatcher(std::shared_ptr<HidTransport> transport, RequestCallback onRequest)
    : transport_(std::move(transport)), onRequest_(std::move(onRequest))
{
}

PresenceWatcher::~PresenceWatcher()
{
    Stop();
}

void PresenceWatcher::Start(int32_t vendorId, int32_t productId, int32_t deviceType)
{
    // Stopping first ensures no thread reads the ids while they are written.
    Stop();
    vendorId_ = vendorId;
    productId_ = productId;
    deviceType_ = deviceType;
    Open();
}

void PresenceWatcher::Open()
{
    if (!thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            // reopen_ set to true lets Run's first wait pass at once; quit_ is cleared after an
            // earlier Stop.
            quit_ = false;
            reopen_ = true;
        }
        thread_ = std::thread(&PresenceWatcher::Run, this);
        return;
    }
    std::lock_guard lock(mutex_);
    reopen_ = true;
    // Cancelling makes ReadLoop return so that Run searches again; the old connection is closed on
    // the reading thread.
    if (reading_ != nullptr)
        reading_->CancelReads();
    wake_.notify_all();
}

void PresenceWatcher::Stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        if (reading_ != nullptr)
            reading_->CancelReads();
        wake_.notify_all();
    }
    // The join happens outside the lock, because the thread needs the mutex to finish.
    thread_.join();
}

int PresenceWatcher::OpenCount() const
{
    std::lock_guard lock(mutex_);
    return openCount_;
}

bool PresenceWatcher::IsReading() const
{
    std::lock_guard lock(mutex_);
    return reading_ != nullptr && !InterruptedLocked();
}

void PresenceWatcher::Run()
{
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // After the interface is gone or not found, the thread sleeps here until the next Open
            // or Stop.
            wake_.wait(lock, [this] { return InterruptedLocked(); });
            if (quit_)
                return;
            // This flag is cleared before the search, so an Open that arrives during the search
            // sets it again and is caught below.
            reopen_ = false;
        }
        // A keyboard without the request interface is still served by the
        // device list; only its requests are lost.
        const std::unique_ptr<HidConnection> connection = FindRequestInterface();
        if (!connection)
            continue;
        {
            std::lock_guard lock(mutex_);
            // An Open or Stop arrived during the search: this connection is closed at the end of
            // the pass, and the wait then passes at once.
            if (InterruptedLocked())
                continue;
            // reading_ is published under the lock so that Open and Stop can cancel its reads.
            reading_ = connection.get();
            ++openCount_;
        }
        ReadLoop(*connection);
        std::lock_guard lock(mutex_);
        // reading_ is cleared under the lock before the connection is destroyed at the end of the
        // pass, so no cancel reaches a closed connection.
        reading_ = nullptr;
    }
}

std::unique_ptr<HidConnection> PresenceWatcher::FindRequestInterface() const
{
    if (!transport_)
        return nullptr;
    for (const HidInterfaceInfo& info : transport_->Enumerate()) {
        const DevicePathIds ids = ParseDevicePath(info.path);
        // The ids come from the path; interfaces whose path does not parse are skipped. The first
        // matching interface that opens wins.
        if (!ids.ok || ids.vendorId != vendorId_ || ids.productId != productId_)
            continue;
        if (info.usagePage != kRequestUsagePage || info.usage != kRequestUsage)
            continue;
        HidOpenResult opened = transport_->Open(info.path);
        if (opened.status == HidOpenStatus::Opened && opened.connection) {
            Trace("presence", "opened the request interface %s", TextToUtf8(info.path).c_str());
            return std::move(opened.connection);
        }
        Trace("presence", "cannot open the request interface %s: %s", TextToUtf8(info.path).c_str(),
              Why(opened.status));
    }
    return nullptr;
}

void PresenceWatcher::ReadLoop(HidConnection& connection)
{
    bool failing = false; // a run of failed reads is traced once
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (InterruptedLocked())
                return;
        }
        std::array<uint8_t, kRequestReportLength> report{};
        // A positive count means bytes were read, 0 means a time-out, kHidInterfaceGone means the
        // interface was removed, and any other value is a failure.
        const int count = connection.Read(report, kReadTimeoutMs);
        if (count > 0) {
            Trace("presence", "read %d bytes, report %u", count, static_cast<unsigned>(report[0]));
            failing = false;
            // Byte 2 carries the action id; reports with other ids are ignored. The callback runs
            // without the mutex held.
            if (report[0] == kRequestReportId)
                onRequest_(deviceType_, report[2]);
            continue;
        }
        if (count == kHidInterfaceGone) {
            // Pulled out: nothing more will come until the next Open finds the
            // keyboard again.
            Trace("presence", "the request interface is gone");
            return;
        }
        if (count == 0) {
            Trace("presence", "no request within %d ms", kReadTimeoutMs);
        } else if (!failing) {
            // When an interrupt is pending, the failure is not traced and the loop ends at once.
            std::lock_guard lock(mutex_);
            if (InterruptedLocked())
                return;
            Trace("presence", "reading the request interface failed; retrying every %d ms", kPauseMs);
            failing = true;
        }
        Pause(kPauseMs);
    }
}

void PresenceWatcher::Pause(int milliseconds)
{
    std::unique_lock lock(mutex_);
    // The predicate ends the pause early when an Open or Stop arrives.
    wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return InterruptedLocked(); });
}
