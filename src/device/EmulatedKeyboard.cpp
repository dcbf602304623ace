/*
 * Emulates one keyboard's HID interfaces behind a single mutex. The constructor lays out the
 * interface paths and roles. Open hands out Connection objects that carry a role, the plug
 * generation at open time and a reader id. Each transfer through a connection comes back into this
 * class, which checks the generation, applies the injected faults, logs the report and passes
 * accepted commands to the firmware. Input reports fan out into per-reader queues that Read
 * drains, and inputArrived_ wakes the waiting readers. Unplugging bumps the generation, so older
 * connections stay dead after a replug.
 */
#include "device/EmulatedKeyboard.h"

#include "device/InterfacePath.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr uint8_t kRequestReportId = 0x05;
constexpr uint8_t kVersionReportId = 0x07;

} // namespace

// The shared pointer keeps the keyboard alive while a handle is open. The destructor erases the
// reader entry, so no more input queues up for a closed handle.
class EmulatedKeyboard::Connection : public HidConnection {
public:
    Connection(std::shared_ptr<EmulatedKeyboard> keyboard, Role role, uint64_t generation, int reader)
        : keyboard_(std::move(keyboard)), role_(role), generation_(generation), reader_(reader)
    {
    }
    ~Connection() override { keyboard_->CloseReader(reader_); }

    int Write(std::span<const uint8_t> data) override { return keyboard_->Write(generation_, role_, data); }
    int SendFeatureReport(std::span<const uint8_t> data) override
    {
        return keyboard_->SendFeature(generation_, role_, data);
    }
    int GetFeatureReport(std::span<uint8_t> data) override { return keyboard_->GetFeature(generation_, role_, data); }
    int Read(std::span<uint8_t> data, int timeoutMs) override
    {
        return keyboard_->Read(generation_, reader_, data, timeoutMs);
    }
    void CancelReads() override { keyboard_->CancelReader(reader_); }

private:
    std::shared_ptr<EmulatedKeyboard> keyboard_;
    Role role_;
    uint64_t generation_;
    int reader_;
};

EmulatedKeyboard::EmulatedKeyboard(const EmulatedKeyboardSetup& setup, int serial,
                                   std::shared_ptr<EmulatorReportLog> log)
    : setup_(setup), log_(std::move(log)), firmware_(setup.generation, setup.firmwareVersion),
      plugged_(setup.plugged)
{
    // Interface numbers follow list order. With one command interface and a request interface, the
    // keyboard interface is 0, the command interface 1 and the request interface 2, on node
    // emulated/<serial>/2.
    const auto add = [&](Role role, uint16_t usagePage, uint16_t usage) {
        const int32_t number = static_cast<int32_t>(interfaces_.size());
        const std::string node = "emulated/" + std::to_string(serial) + "/" + std::to_string(number);
        const Text path = setup_.idsInPaths ? MakeInterfacePath(setup_.vendorId, setup_.productId, number, node)
                                            : Utf8ToText(node);
        interfaces_.push_back({path, setup_.vendorId, setup_.productId, usagePage, usage, number});
        roles_.push_back(role);
    };
    add(Role::Keyboard, 0x0001, 0x0006);
    for (int i = 0; i < setup_.commandInterfaces; ++i)
        add(Role::Command, 0xFF01, 0x0001);
    if (setup_.requestInterface) {
        add(Role::Request, 0xFFFF, 0x0001);
        if (setup_.sharedNode && setup_.commandInterfaces > 0) {
            HidInterfaceInfo& request = interfaces_.back();
            // Index 1 is the first command interface, because the keyboard interface is always
            // added first. Sharing its path makes NodePaths return one node fewer.
            const HidInterfaceInfo& command = interfaces_[1];
            request.path = command.path;
            request.interfaceNumber = command.interfaceNumber;
        }
    }
}

std::vector<Text> EmulatedKeyboard::NodePaths() const
{
    std::vector<Text> paths;
    // Keeps the paths in first-seen order and drops repeats with a linear search.
    for (const HidInterfaceInfo& info : interfaces_)
        if (std::find(paths.begin(), paths.end(), info.path) == paths.end())
            paths.push_back(info.path);
    return paths;
}

KeyboardState EmulatedKeyboard::State() const
{
    std::lock_guard lock(mutex_);
    return firmware_.State();
}

std::vector<LoggedReport> EmulatedKeyboard::Log() const
{
    return log_->EntriesOf(setup_.name);
}

void EmulatedKeyboard::SetFaults(const EmulatedFaults& faults)
{
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

bool EmulatedKeyboard::IsPlugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

void EmulatedKeyboard::SetPlugged(bool plugged)
{
    std::lock_guard lock(mutex_);
    if (plugged_ && !plugged) {
        // Only a change from plugged to unplugged bumps the generation. Replugging leaves it as it
        // is, so handles opened before the unplug keep the old number and fail AliveLocked.
        ++plugGeneration_;
        inputArrived_.notify_all(); // wakes readers so they see the dead handle
    }
    plugged_ = plugged;
}

HidOpenResult EmulatedKeyboard::Open(size_t interfaceIndex)
{
    std::lock_guard lock(mutex_);
    if (!plugged_ || interfaceIndex >= interfaces_.size())
        return {HidOpenStatus::NotFound, nullptr};
    if (faults_.refuseOpen)
        return {HidOpenStatus::PermissionDenied, nullptr};
    // refuseOpen is checked first and is never used up. After that, each refused command open
    // spends one count, and opens succeed again once the count reaches 0.
    if (roles_[interfaceIndex] == Role::Command && faults_.refusedCommandOpens > 0) {
        --faults_.refusedCommandOpens;
        return {HidOpenStatus::PermissionDenied, nullptr};
    }
    // A handle is on a node: it takes commands when a command collection is
    // on that node and reads requests when the request collection is.
    bool command = false;
    bool request = false;
    // On a shared node, opening the request index also finds the command collection on the same
    // path. Both flags become true, so that one handle takes commands and reads requests.
    for (size_t i = 0; i < interfaces_.size(); ++i) {
        if (interfaces_[i].path != interfaces_[interfaceIndex].path)
            continue;
        command = command || roles_[i] == Role::Command;
        request = request || roles_[i] == Role::Request;
    }
    const int reader = nextReader_++;
    readers_[reader].request = request;
    // A handle that can take commands gets the Command role, whichever interface index was opened.
    // Only that role lets writes and feature reports reach the firmware.
    const Role role = command ? Role::Command : roles_[interfaceIndex];
    return {HidOpenStatus::Opened, std::make_unique<Connection>(shared_from_this(), role, plugGeneration_, reader)};
}

bool EmulatedKeyboard::AliveLocked(uint64_t generation) const
{
    return plugged_ && generation == plugGeneration_;
}

int EmulatedKeyboard::Write(uint64_t generation, Role role, std::span<const uint8_t> data)
{
    return Receive(generation, role, ReportDirection::Output, data);
}

int EmulatedKeyboard::SendFeature(uint64_t generation, Role role, std::span<const uint8_t> data)
{
    return Receive(generation, role, ReportDirection::FeatureSet, data);
}

int EmulatedKeyboard::Receive(uint64_t generation, Role role, ReportDirection direction,
                              std::span<const uint8_t> data)
{
    std::lock_guard lock(mutex_);
    if (!AliveLocked(generation))
        return -1;
    // A reference to this direction's fault counter, so the decrement below spends the right
    // count.
    int& failures = direction == ReportDirection::Output ? faults_.failedOutputReports : faults_.failedFeatureReports;
    // On a non-command handle a report always fails and is logged as failed, without touching any
    // count. On a command handle, a positive count makes it fail and uses up one.
    if (role != Role::Command || failures > 0) {
        if (role == Role::Command)
            --failures;
        log_->Add(setup_.name, direction, true, data);
        return -1;
    }
    log_->Add(setup_.name, direction, false, data);
    if (direction == ReportDirection::Output)
        firmware_.OnOutputReport(data);
    else
        firmware_.OnFeatureReport(data);
    return static_cast<int>(data.size());
}

int EmulatedKeyboard::GetFeature(uint64_t generation, Role role, std::span<uint8_t> data)
{
    std::lock_guard lock(mutex_);
    if (!AliveLocked(generation) || data.empty())
        return -1;
    // Only a get of report 7 on a command handle can succeed. Take answeredGetsBeforeFailures at 2
    // and failedFeatureGets at 1: the first two gets are answered, the third fails, and later gets
    // are answered again.
    bool fail = role != Role::Command || data[0] != kVersionReportId;
    if (!fail && faults_.answeredGetsBeforeFailures > 0)
        --faults_.answeredGetsBeforeFailures;
    else if (!fail && faults_.failedFeatureGets > 0) {
        --faults_.failedFeatureGets;
        fail = true;
    }
    if (fail) {
        log_->Add(setup_.name, ReportDirection::FeatureGet, true, data);
        return -1;
    }
    std::array<uint8_t, 64> reply = firmware_.VersionReply();
    if (faults_.foreignVersionReplies > 0) {
        --faults_.foreignVersionReplies;
        // Only byte 0 changes; the rest of the firmware's reply is returned as usual.
        reply[0] = 0x00;
    }
    // count is the smallest of the buffer size, 64 and a positive versionReplyLength. A 65-byte
    // buffer with length 10 gets 10 bytes copied and the call returns 10, leaving the buffer's
    // tail untouched.
    size_t count = std::min(data.size(), reply.size());
    if (faults_.versionReplyLength > 0)
        count = std::min(count, static_cast<size_t>(faults_.versionReplyLength));
    std::copy_n(reply.begin(), count, data.begin());
    log_->Add(setup_.name, ReportDirection::FeatureGet, false, data.first(count));
    return static_cast<int>(count);
}

int EmulatedKeyboard::Read(uint64_t generation, int reader, std::span<uint8_t> data, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    const auto found = readers_.find(reader);
    if (found == readers_.end())
        return -1;
    Reader& state = found->second;
    // Waiting ends when the handle dies, the reader is cancelled or a report is queued. The
    // predicate is checked before sleeping, so a reader that is already ready returns at once.
    const auto ready = [&] { return !AliveLocked(generation) || state.cancelled || !state.pending.empty(); };
    // The lock is released during the wait, so InputTaken can see this flag and tell a reader that
    // is back waiting from one still busy with its last report.
    state.reading = true;
    // A negative timeout is clamped to 0, which turns the call into a single poll.
    inputArrived_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), ready);
    state.reading = false;
    // The order of checks matters. A cancelled reader gets -1 even with reports queued or the
    // keyboard gone; a dead handle gets kHidInterfaceGone; an empty queue after the timeout gives
    // 0.
    if (state.cancelled)
        return -1;
    if (!AliveLocked(generation))
        return kHidInterfaceGone;
    if (state.pending.empty())
        return 0;
    const std::vector<uint8_t> report = std::move(state.pending.front());
    state.pending.pop_front();
    // A report longer than the buffer is cut to fit, and its rest is lost because the report has
    // already been removed from the queue.
    const size_t count = std::min(data.size(), report.size());
    std::copy_n(report.begin(), count, data.begin());
    return static_cast<int>(count);
}

void EmulatedKeyboard::CancelReader(int reader)
{
    std::lock_guard lock(mutex_);
    if (const auto found = readers_.find(reader); found != readers_.end())
        found->second.cancelled = true;
    // Notifies even when the reader is unknown; only a cancelled reader changes its answer to the
    // wait predicate.
    inputArrived_.notify_all();
}

void EmulatedKeyboard::CloseReader(int reader)
{
    std::lock_guard lock(mutex_);
    readers_.erase(reader);
}

bool EmulatedKeyboard::SendRequest(uint8_t actionId)
{
    const std::array<uint8_t, 4> report{kRequestReportId, 0x00, actionId, 0x00};
    return SendInputReport(report);
}

bool EmulatedKeyboard::InputTaken() const
{
    std::lock_guard lock(mutex_);
    // True when there are no readers. A request reader counts only once its queue is empty and it
    // is blocked in Read again, so a reader still handling the report it just took makes this
    // false.
    return std::all_of(readers_.begin(), readers_.end(), [](const auto& entry) {
        const Reader& reader = entry.second;
        return !reader.request || reader.cancelled || (reader.pending.empty() && reader.reading);
    });
}

bool EmulatedKeyboard::SendInputReport(std::span<const uint8_t> report)
{
    std::lock_guard lock(mutex_);
    // While unplugged, or without a request interface, nothing is logged or queued.
    if (!plugged_ || !setup_.requestInterface)
        return false;
    log_->Add(setup_.name, ReportDirection::Input, false, report);
    for (auto& [id, reader] : readers_)
        if (reader.request && reader.pending.size() < kInputQueueLength)
            reader.pending.emplace_back(report.begin(), report.end());
    inputArrived_.notify_all();
    return true;
}
