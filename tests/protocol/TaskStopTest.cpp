#include "protocol/FactoryReset.h"
#include "protocol/KeyMapUpload.h"

#include "EmulatedKeyboards.h"
#include "store/ProfileDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <stop_token>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The emulated keyboards behind a transport that requests the stop right
// after the n-th report has gone through: the moment a window closes, placed
// exactly between two reports or inside the wait after one.
class StopAfterReports : public HidTransport {
public:
    StopAfterReports(std::shared_ptr<HidTransport> keyboards, size_t after) : keyboards_(std::move(keyboards)), after_(after)
    {
        if (after_ == 0)
            Stop();
    }

    std::vector<HidInterfaceInfo> Enumerate() override { return keyboards_->Enumerate(); }
    HidOpenResult Open(const Text& path) override
    {
        HidOpenResult result = keyboards_->Open(path);
        if (result.connection)
            result.connection = std::make_unique<Connection>(std::move(result.connection), *this);
        return result;
    }

    std::stop_token Token() const { return source_.get_token(); }
    // When the stop was requested; the epoch when it never was.
    Clock::time_point StoppedAt() const { return stoppedAt_.load(); }

private:
    class Connection : public HidConnection {
    public:
        Connection(std::unique_ptr<HidConnection> inner, StopAfterReports& owner) : inner_(std::move(inner)), owner_(owner) {}
        int Write(std::span<const uint8_t> data) override { return owner_.Sent(inner_->Write(data)); }
        int SendFeatureReport(std::span<const uint8_t> data) override
        {
            return owner_.Sent(inner_->SendFeatureReport(data));
        }
        int GetFeatureReport(std::span<uint8_t> data) override { return inner_->GetFeatureReport(data); }
        int Read(std::span<uint8_t> data, int timeoutMs) override { return inner_->Read(data, timeoutMs); }
        void CancelReads() override { inner_->CancelReads(); }

    private:
        std::unique_ptr<HidConnection> inner_;
        StopAfterReports& owner_;
    };

    int Sent(int result)
    {
        if (++sent_ == after_)
            Stop();
        return result;
    }
    void Stop()
    {
        stoppedAt_ = Clock::now();
        source_.request_stop();
    }

    std::shared_ptr<HidTransport> keyboards_;
    size_t after_;
    std::atomic<size_t> sent_{0};
    std::stop_source source_;
    std::atomic<Clock::time_point> stoppedAt_{};
};

enum class Task { FactoryReset, KeyMapUpload };

constexpr size_t kNever = std::numeric_limits<size_t>::max();

struct StopCase {
    const char* name;
    Task task;
    int32_t deviceType;
    size_t stopAfter;   // reports through before the stop; kNever: no stop
    size_t reportsSent; // what the keyboard's log holds at the end
    std::vector<std::string> refills;
    int factoryResets;
    int macroUploads;
    int remapUploads;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<StopCase> Cases()
{
    using enum Task;
    const std::vector<std::string> none;
    const std::vector<std::string> legacyRefills{"macros", "profiles", "lights"};
    return {
        {"LegacyResetStoppedBeforeItsReport", FactoryReset, 1, 0, 0, none, 0, 0, 0},
        {"LegacyResetStoppedWhileTheKeyboardSettles", FactoryReset, 1, 1, 1, none, 1, 0, 0},
        {"LegacyResetNotStopped", FactoryReset, 1, kNever, 1, legacyRefills, 1, 0, 0},
        {"FramedResetStoppedBeforeItsFirstReport", FactoryReset, 200, 0, 0, none, 0, 0, 0},
        {"FramedResetStoppedBetweenItsTwoReports", FactoryReset, 200, 1, 1, none, 0, 0, 0},
        {"FramedResetNotStopped", FactoryReset, 200, kNever, 2, {"lights"}, 1, 0, 0},
        {"UploadStoppedBeforeItsFirstReport", KeyMapUpload, 1, 0, 0, none, 0, 0, 0},
        {"UploadStoppedInsideTheMacroStream", KeyMapUpload, 1, 7, 7, none, 0, 0, 0},
        {"UploadStoppedBetweenTheStreams", KeyMapUpload, 1, 18, 18, none, 0, 1, 0},
        {"UploadStoppedInsideTheRemapStream", KeyMapUpload, 1, 20, 20, none, 0, 1, 0},
        {"UploadNotStopped", KeyMapUpload, 1, kNever, 21, none, 0, 1, 1},
    };
}

class TaskStopTest : public EmulatedKeyboards, public testing::WithParamInterface<StopCase> {};

// A close during a long task: the task ends at the next report boundary,
// leaves out what follows as a whole, and returns long before its pauses
// (100 ms, 1600 ms, the pacing of 21 reports) would have ended it.
TEST_P(TaskStopTest, EndsAtTheNextReportBoundaryAndLeavesTheRestOut)
{
    const StopCase& c = GetParam();
    auto stopper = std::make_shared<StopAfterReports>(transport_, c.stopAfter);
    HidDeviceManager devices(stopper);
    devices.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
    devices.AddAcceptedDevice(0x1209, 0x0002, u"VID_1209&PID_0002");
    devices.Refresh();
    EmulatedKeyboard& keyboard = KeyboardFor(c.deviceType);
    const int position = devices.FindDevice(0x1209, &keyboard == legacy_.get() ? 0x0001 : 0x0002);
    KeyboardCommands commands(devices, c.deviceType, position, stopper->Token());

    std::vector<std::string> refills;
    const auto note = [&refills](const char* step) { return [&refills, step] { refills.push_back(step); }; };
    if (c.task == Task::FactoryReset) {
        RunFactoryReset(commands, {note("macros"), note("profiles"), note("lights")});
    } else {
        ProfileDatabase closed; // zero payloads, as an unreadable store gives
        UploadKeyMap(closed, commands, 1, 0);
    }
    const Clock::time_point ended = Clock::now();

    EXPECT_EQ(refills, c.refills);
    const std::vector<LoggedReport> log = keyboard.Log();
    EXPECT_EQ(log.size(), c.reportsSent);
    for (const LoggedReport& report : log) {
        // An output report carries its report id before the 64 bytes.
        EXPECT_EQ(report.bytes.size(), report.direction == ReportDirection::Output ? 65u : 64u);
        EXPECT_FALSE(report.failed);
    }
    const KeyboardState state = keyboard.State();
    EXPECT_EQ(state.factoryResets, c.factoryResets);
    EXPECT_EQ(state.macroUploads, c.macroUploads);
    EXPECT_EQ(state.remapUploads, c.remapUploads);
    EXPECT_EQ(state.unrecognisedReports, 0);
    if (c.stopAfter != kNever) {
        // Generous: one paced report takes 32 ms; the framed gap alone is 1600.
        EXPECT_LT(ended - stopper->StoppedAt(), std::chrono::milliseconds(1000));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TaskStopTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
