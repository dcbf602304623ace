#pragma once

#include "device/EmulatorReportLog.h"
#include "device/HidTransport.h"
#include "device/KeyboardFirmware.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

struct EmulatedKeyboardSetup {
    std::string name = "keyboard"; // names the keyboard in the log; unique per transport
    uint16_t vendorId = 0x1209;
    uint16_t productId = 0x0001;
    KeyboardGeneration generation = KeyboardGeneration::Legacy;
    int firmwareVersion = 100; // decimal; reported as binary-coded decimal digits
    int commandInterfaces = 1; // interfaces with usage page 0xFF01, usage 1
    bool requestInterface = true; // the interface with usage page 0xFFFF, usage 1
    // false: interface paths are the bare native node, without the VID_/PID_
    // text, as some buses report them.
    bool idsInPaths = true;
    bool plugged = true; // present from the start (no arrival is raised for it)
    // true: the first command collection and the request collection are two
    // top-level collections of one report descriptor, so they share one
    // native node (one USB interface): each is listed, one handle on the node
    // takes commands and reads requests, and plugging raises one notification
    // for the node.
    bool sharedNode = false;
};

// Faults to inject; each count is used up by the transfers it makes fail.
struct EmulatedFaults {
    int failedOutputReports = 0;   // output reports that transfer nothing
    int failedFeatureReports = 0;  // feature reports that are refused
    int failedFeatureGets = 0;     // get-feature requests that fail...
    int answeredGetsBeforeFailures = 0; // ...after this many were answered
    int foreignVersionReplies = 0; // version replies whose byte 0 is 0, not 7
    bool refuseOpen = false;       // opening reports PermissionDenied
    // When above 0, version replies are this many bytes long: the keyboard
    // returns only those and the rest of the caller's buffer stays as it was,
    // as the system does with a short reply.
    int versionReplyLength = 0;
    // Opens of a command interface that report PermissionDenied before one
    // succeeds, as a node does while udev is still preparing it.
    int refusedCommandOpens = 0;
};

// An in-process keyboard with the interfaces of the real one: a boot keyboard
// interface (usage page 1, usage 6), the command interface (0xFF01/1) and the
// request interface (0xFFFF/1). Commands are decoded into KeyboardState by its
// firmware; every report is logged. Handles opened before an unplug stay dead
// after the keyboard comes back, as real ones do. As on hidraw, a handle keeps
// the input reports sent from the moment it was opened, at most
// kInputQueueLength of them (later ones are lost until it reads). Made by EmulatedHidTransport,
// which owns it through a shared pointer as its open handles do. Thread-safe.
class EmulatedKeyboard : public std::enable_shared_from_this<EmulatedKeyboard> {
public:
    static constexpr size_t kInputQueueLength = 64;

    // serial makes the native nodes unique among the transport's keyboards.
    EmulatedKeyboard(const EmulatedKeyboardSetup& setup, int serial, std::shared_ptr<EmulatorReportLog> log);

    const std::string& Name() const { return setup_.name; }
    const EmulatedKeyboardSetup& Setup() const { return setup_; }
    // Every interface the keyboard has, whether it is plugged in or not.
    const std::vector<HidInterfaceInfo>& Interfaces() const { return interfaces_; }
    // The distinct paths of those interfaces (one per native node).
    std::vector<Text> NodePaths() const;

    KeyboardState State() const;
    std::vector<LoggedReport> Log() const;
    void SetFaults(const EmulatedFaults& faults);
    bool IsPlugged() const;

    // Sends the request report 05 00 <action id> 00 on the request interface;
    // false when the keyboard is unplugged or has no such interface. The report
    // is logged and reaches every handle open on that interface at the time.
    bool SendRequest(uint8_t actionId);
    // Any input report (for reports with other ids).
    bool SendInputReport(std::span<const uint8_t> report);
    // Whether every handle of the request interface has taken the input
    // reports sent to it and is reading again: its reader is done with them.
    bool InputTaken() const;

    // For the transport.
    void SetPlugged(bool plugged);
    HidOpenResult Open(size_t interfaceIndex);

private:
    class Connection;
    enum class Role { Keyboard, Command, Request };

    bool AliveLocked(uint64_t generation) const;
    int Write(uint64_t generation, Role role, std::span<const uint8_t> data);
    int SendFeature(uint64_t generation, Role role, std::span<const uint8_t> data);
    // An output or feature report arriving on an interface.
    int Receive(uint64_t generation, Role role, ReportDirection direction, std::span<const uint8_t> data);
    int GetFeature(uint64_t generation, Role role, std::span<uint8_t> data);
    int Read(uint64_t generation, int reader, std::span<uint8_t> data, int timeoutMs);
    void CancelReader(int reader);
    void CloseReader(int reader);

    const EmulatedKeyboardSetup setup_;
    const std::shared_ptr<EmulatorReportLog> log_;
    std::vector<HidInterfaceInfo> interfaces_;
    std::vector<Role> roles_;

    mutable std::mutex mutex_;
    std::condition_variable inputArrived_;
    KeyboardFirmware firmware_;
    EmulatedFaults faults_;
    bool plugged_;
    uint64_t plugGeneration_ = 0;
    int nextReader_ = 0;
    // Every open handle; input reports queue up on those of the request
    // interface.
    struct Reader {
        bool request = false;
        bool cancelled = false; // CancelReads was called: reads fail at once
        bool reading = false;   // in Read, waiting for a report
        std::deque<std::vector<uint8_t>> pending;
    };
    std::map<int, Reader> readers_;
};
