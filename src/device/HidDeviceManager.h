#pragma once

#include "base/Text.h"
#include "device/HidTransport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <vector>

inline constexpr size_t kReportBlockSize = 64;
using ReportBlock = std::span<const uint8_t, kReportBlockSize>;

// A configured keyboard's ids and the text its interface paths must contain.
struct AcceptedDevice {
    int32_t vendorId = 0;
    int32_t productId = 0;
    Text pathPattern; // "VID_%04X&PID_%04X" of the ids
};

// A command interface of a configured keyboard that was present at the last
// refresh but could not be opened. PermissionDenied is the case a desktop user
// fixes by installing the udev rule (or re-plugging after installing it).
struct UnopenedInterface {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    Text path;
    HidOpenStatus status = HidOpenStatus::Failed;
};

// The one object through which every report reaches a keyboard. It keeps the
// open command interfaces (usage page 0xFF01, usage 1) of the configured
// keyboards in a list; transfers take a position in that list (-1 for none).
// One mutex guards the list and every transfer, so a transfer from the audio
// thread never meets a list being rebuilt by the worker; the pacing waits are
// spent outside it.
class HidDeviceManager {
public:
    // The process-wide instance, created on first use with the hidapi
    // transport. The simulator hands it the emulated transport with
    // UseTransport before the first refresh.
    static HidDeviceManager& Instance();

    explicit HidDeviceManager(std::shared_ptr<HidTransport> transport);
    ~HidDeviceManager();
    HidDeviceManager(const HidDeviceManager&) = delete;
    HidDeviceManager& operator=(const HidDeviceManager&) = delete;

    // Closes the list and from then on enumerates and opens through transport.
    void UseTransport(std::shared_ptr<HidTransport> transport);
    // The transport in use, for the readers that open interfaces of their own
    // (the presence watchers).
    std::shared_ptr<HidTransport> Transport() const;

    // Closes the list and builds it again from the attached interfaces; the
    // list counts as open afterwards, also when it is empty.
    void Refresh();
    void CloseAll();
    // Refreshes so far; tells watchers of the list that it was rebuilt.
    uint64_t RefreshCount() const;

    void AddAcceptedDevice(int32_t vendorId, int32_t productId, const Text& pathPattern);
    // Position of the first entry with both ids, or -1.
    int FindDevice(int32_t vendorId, int32_t productId) const;
    int DeviceCount() const;
    bool IsOpen() const;
    // Accepted command interfaces that the last refresh could not open.
    std::vector<UnopenedInterface> UnopenedInterfaces() const;
    // Tries the interfaces that the last refresh found refused once more
    // (closing them again); true when one of them still refuses this user.
    // Asked before the user is told to install the device rule, since a
    // keyboard being plugged in can refuse a refresh for a moment.
    bool AccessStillRefused() const;

    // Waits 32 ms (the keyboard's pacing between commands), then sends the block
    // as a 64-byte feature report; block[0] is the report id. Callers treat the
    // send as done, so there is no result. A stop requested before or during
    // the wait ends it at once and nothing is sent; a report once begun is
    // always sent whole.
    void SendFeatureReportPaced(ReportBlock block, int position, const std::stop_token& stop = {});
    // The same without the wait; true when all 64 bytes were accepted.
    bool SendFeatureReport(ReportBlock block, int position);
    // Sends report id 0 followed by the block (65 bytes). A write that
    // transfers nothing is repeated once after 32 ms; true when the last write
    // transferred something.
    bool WriteOutputReport(ReportBlock block, int position);
    // Asks for the firmware version (feature report 7). On a whole 64-byte
    // reply, writes version = byte 1 * 256 + byte 2 (binary-coded decimal
    // digits: 0x0205 is version 205) and returns true; otherwise (no reply, a
    // short one) leaves version untouched.
    bool QueryFirmwareVersion(int32_t& version, int position);

private:
    struct Entry {
        int32_t index = 0;
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        Text path;
        std::unique_ptr<HidConnection> connection;
    };

    void CloseAllLocked();
    // The entry's connection when the list is open and position is valid.
    HidConnection* ConnectionAt(int position) const;
    const AcceptedDevice* AcceptedRowFor(uint16_t vendorId, uint16_t productId) const;

    mutable std::mutex mutex_;
    std::shared_ptr<HidTransport> transport_;
    bool open_ = false;
    uint64_t refreshCount_ = 0;
    std::vector<Entry> entries_;
    std::vector<AcceptedDevice> accepted_;
    std::vector<UnopenedInterface> unopened_;
};
