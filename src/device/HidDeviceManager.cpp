/*
 * Keeps the open command interfaces of the accepted keyboards in a list and runs every transfer to
 * them under one mutex. Refresh closes the list, enumerates through the current transport, keeps
 * interfaces that match an accepted row's ids, path text and command usage, and opens them.
 * Interfaces that fail to open go to a second list, which AccessStillRefused tries again.
 * Transfers name an entry by its position and fetch its connection under the same mutex, so they
 * wait until a rebuild is complete.
 */
#include "device/HidDeviceManager.h"

#include "base/AsciiCase.h"
#include "base/StopToken.h"
#include "base/Trace.h"
#include "device/HidapiTransport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The wait between commands: used before a paced send, before a version query and before each
// retry.
constexpr auto kPacing = 32ms;
constexpr uint16_t kCommandUsagePage = 0xFF01;
constexpr uint16_t kCommandUsage = 0x0001;
constexpr uint8_t kVersionReportId = 0x07;
constexpr uint8_t kVersionRequest = 0x02;

} // namespace

HidDeviceManager& HidDeviceManager::Instance()
{
    static HidDeviceManager instance(std::make_shared<HidapiTransport>());
    return instance;
}

HidDeviceManager::HidDeviceManager(std::shared_ptr<HidTransport> transport)
    : transport_(std::move(transport))
{
}

HidDeviceManager::~HidDeviceManager()
{
    std::lock_guard lock(mutex_);
    // Destroying the entries destroys their connections, which closes the interfaces.
    CloseAllLocked();
}

void HidDeviceManager::UseTransport(std::shared_ptr<HidTransport> transport)
{
    std::lock_guard lock(mutex_);
    CloseAllLocked();
    transport_ = std::move(transport);
}

std::shared_ptr<HidTransport> HidDeviceManager::Transport() const
{
    std::lock_guard lock(mutex_);
    return transport_;
}

uint64_t HidDeviceManager::RefreshCount() const
{
    std::lock_guard lock(mutex_);
    return refreshCount_;
}

void HidDeviceManager::Refresh()
{
    std::lock_guard lock(mutex_);
    // Every connection is closed before enumerating, so interfaces the list held can be opened
    // again. The lock stays held through the opens, which may wait for udev.
    CloseAllLocked();
    unopened_.clear();
    const std::vector<HidInterfaceInfo> interfaces =
        transport_ ? transport_->Enumerate() : std::vector<HidInterfaceInfo>{};
    for (const HidInterfaceInfo& info : interfaces) {
        const AcceptedDevice* row = AcceptedRowFor(info.vendorId, info.productId);
        if (row == nullptr)
            continue;
        // The pattern is searched in the upper-cased path, so only an upper-case pattern can
        // match. For example, "VID_1209&PID_0001" is found in
        // \\?\HID#VID_1209&PID_0001&MI_03#/dev/hidraw3.
        if (AsciiUpper(info.path).find(row->pathPattern) == Text::npos)
            continue;
        if (info.usagePage != kCommandUsagePage || info.usage != kCommandUsage)
            continue;
        HidOpenResult opened = transport_->Open(info.path);
        if (opened.status != HidOpenStatus::Opened || !opened.connection) {
            // Indexed by the status value, in declaration order. Opened (0) reaches this point
            // only when the connection is missing.
            static constexpr const char* kReasons[] = {"no connection", "the interface is gone",
                                                       "permission denied (is the device rule installed?)",
                                                       "it failed"};
            Trace("devices", "cannot open %04X:%04X at %s: %s", static_cast<unsigned>(info.vendorId),
                  static_cast<unsigned>(info.productId), TextToUtf8(info.path).c_str(),
                  kReasons[static_cast<int>(opened.status)]);
            unopened_.push_back({info.vendorId, info.productId, info.path, opened.status});
            continue;
        }
        // The stored index equals the entry's position, which FindDevice returns and the transfers
        // take.
        entries_.push_back({static_cast<int32_t>(entries_.size()), info.vendorId, info.productId,
                            info.path, std::move(opened.connection)});
    }
    // Set even when nothing was opened, so IsOpen tells a finished empty refresh from a closed
    // list.
    open_ = true;
    ++refreshCount_;
}

void HidDeviceManager::CloseAll()
{
    std::lock_guard lock(mutex_);
    CloseAllLocked();
}

void HidDeviceManager::CloseAllLocked()
{
    // entries_ is filled only by Refresh, which then sets open_, so a closed list is already
    // empty.
    if (!open_)
        return;
    open_ = false;
    entries_.clear();
}

void HidDeviceManager::AddAcceptedDevice(int32_t vendorId, int32_t productId, const Text& pathPattern)
{
    std::lock_guard lock(mutex_);
    accepted_.push_back({vendorId, productId, pathPattern});
}

int HidDeviceManager::FindDevice(int32_t vendorId, int32_t productId) const
{
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].vendorId == vendorId && entries_[i].productId == productId)
            return static_cast<int>(i);
    return -1;
}

int HidDeviceManager::DeviceCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

bool HidDeviceManager::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

std::vector<UnopenedInterface> HidDeviceManager::UnopenedInterfaces() const
{
    std::lock_guard lock(mutex_);
    return unopened_;
}

bool HidDeviceManager::AccessStillRefused() const
{
    std::vector<UnopenedInterface> refused;
    std::shared_ptr<HidTransport> transport;
    {
        std::lock_guard lock(mutex_);
        // The copy keeps this transport alive for the retries even if UseTransport replaces it
        // meanwhile.
        transport = transport_;
        for (const UnopenedInterface& unopened : unopened_)
            if (unopened.status == HidOpenStatus::PermissionDenied)
                refused.push_back(unopened);
    }
    // The list lock is not held: an open may wait a moment for udev, and a
    // transfer must not wait for that.
    return transport && std::any_of(refused.begin(), refused.end(), [&](const UnopenedInterface& unopened) {
               // The connection is a temporary, so a successful open closes again at once. any_of
               // stops at the first interface that is still refused.
               return transport->Open(unopened.path).status == HidOpenStatus::PermissionDenied;
           });
}

const AcceptedDevice* HidDeviceManager::AcceptedRowFor(uint16_t vendorId, uint16_t productId) const
{
    // The first row with both ids wins. Callers hold mutex_.
    for (const AcceptedDevice& row : accepted_)
        if (row.vendorId == vendorId && row.productId == productId)
            return &row;
    return nullptr;
}

HidConnection* HidDeviceManager::ConnectionAt(int position) const
{
    // Callers must hold mutex_. Position -1, a position past the end, or any position after
    // CloseAll gives nullptr.
    if (!open_ || position < 0 || static_cast<size_t>(position) >= entries_.size())
        return nullptr;
    return entries_[static_cast<size_t>(position)].connection.get();
}

void HidDeviceManager::SendFeatureReportPaced(ReportBlock block, int position, const std::stop_token& stop)
{
    // A stop requested before or during the wait returns here and nothing is sent. The send's
    // result is dropped.
    if (!PauseUnlessStopped(stop, kPacing))
        return;
    SendFeatureReport(block, position);
}

bool HidDeviceManager::SendFeatureReport(ReportBlock block, int position)
{
    std::array<uint8_t, kReportBlockSize> buffer;
    std::copy(block.begin(), block.end(), buffer.begin());
    std::lock_guard lock(mutex_);
    HidConnection* connection = ConnectionAt(position);
    if (connection == nullptr)
        return false;
    return connection->SendFeatureReport(buffer) == static_cast<int>(buffer.size());
}

bool HidDeviceManager::WriteOutputReport(ReportBlock block, int position)
{
    // Zero-initialised so that byte 0 is report id 0 and the block fills bytes 1 to 64.
    std::array<uint8_t, kReportBlockSize + 1> buffer{};
    std::copy(block.begin(), block.end(), buffer.begin() + 1);
    std::lock_guard lock(mutex_);
    HidConnection* connection = ConnectionAt(position);
    if (connection == nullptr)
        return false;
    if (connection->Write(buffer) > 0)
        return true;
    // The retry keeps the lock so that no other report slips in between.
    std::this_thread::sleep_for(kPacing);
    return connection->Write(buffer) > 0;
}

bool HidDeviceManager::QueryFirmwareVersion(int32_t& version, int position)
{
    std::array<uint8_t, kReportBlockSize> request{};
    request[0] = kVersionReportId;
    request[1] = kVersionRequest;
    // The wait comes before the lock so other transfers are not held up by it.
    std::this_thread::sleep_for(kPacing);

    std::lock_guard lock(mutex_);
    HidConnection* connection = ConnectionAt(position);
    if (connection == nullptr)
        return false;
    // Starting from the request makes byte 0 name report 7 on entry, as GetFeatureReport requires.
    std::array<uint8_t, kReportBlockSize> reply = request;
    // The system copies back only the bytes the keyboard returned; the rest of
    // a short reply is still the request (07 02 …), not a version.
    const auto getWholeReply = [&] {
        return connection->GetFeatureReport(reply) == static_cast<int>(reply.size());
    };
    if (!getWholeReply())
        return false;
    // A reply without report id 7 is asked for once more after the pacing wait, again starting
    // from the request.
    if (reply[0] != kVersionReportId) {
        std::this_thread::sleep_for(kPacing);
        reply = request;
        if (!getWholeReply())
            return false;
    }
    // Bytes 0x02 and 0x05 give 2 * 256 + 5 = 517, that is 0x0205.
    version = reply[1] * 256 + reply[2];
    return true;
}
