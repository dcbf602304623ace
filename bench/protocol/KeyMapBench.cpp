/*
 * Times the key-map upload and its parts for one fixed profile. FullProfile and MacroSteps
 * describe that profile once: MemoryMacros serves the steps from memory, while StoreFullProfile
 * writes the same shape into a database that StoredKeyMapMacros and KeyActions read back. Each
 * database benchmark opens its own store in a BenchFolder, which is removed when it goes out of
 * scope. main runs the registered benchmarks first and then PrintUploadDuration, which prints its
 * own figures.
 */
#include "device/EmulatedHidTransport.h"
#include "device/HidDeviceManager.h"
#include "keys/KeyActions.h"
#include "keys/KeyTip.h"
#include "protocol/KeyMapUpload.h"
#include "protocol/KeyboardCommands.h"
#include "store/ProfileDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The key-map upload: how close one upload on the emulated keyboard comes to
// its pacing floor, and how long the payloads take to build from a full
// profile (12 macros of 30 steps and 12 remapped keys), from memory and from
// the database. Also the Qt-free part of showing 87 assigned keys (reading
// them and their tips).
namespace {

class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orva-keymap-bench-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place; if it fails, path_ stays empty.
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        std::filesystem::create_directories(path_ / "db");
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // The trailing slash lets the store place its files inside the folder.
    Text AsText() const { return Utf8ToText(path_.string() + "/"); }

private:
    std::filesystem::path path_;
};

constexpr int kMacros = 12;
constexpr int kSteps = 30;
constexpr int kRemaps = 12;
constexpr int kBoardKeys = 87;

std::vector<MacroRecord> MacroSteps(int macroId)
{
    std::vector<MacroRecord> steps;
    for (int i = 0; i < kSteps; ++i)
        steps.push_back({0, macroId, i % 2 ? 3 : 2, i, 'A' + i % 26, 25 * i, u"A"});
    return steps;
}

std::vector<KeyAction> FullProfile()
{
    std::vector<KeyAction> actions;
    for (int i = 0; i < kMacros; ++i)
        actions.push_back({0, 1, 0, 4 + i, 0, u"", 3, 1 + i, 0, 0, u"Macro"});
    for (int i = 0; i < kRemaps; ++i)
        actions.push_back({0, 1, 0, 30 + i, 0, u"", 2, 58 + i, 0, 0, u"F"});
    return actions;
}

class MemoryMacros : public KeyMapMacros {
public:
    MemoryMacros()
    {
        for (int i = 0; i < kMacros; ++i)
            steps_.push_back(MacroSteps(1 + i));
    }
    bool PlayTimes(int32_t, int32_t& playTimes) override
    {
        // Every macro reports 3 plays, whatever its id.
        playTimes = 3;
        return true;
    }
    // Ids are 1-based, so only 1 to kMacros are valid here.
    void Steps(int32_t macroId, std::vector<MacroRecord>& steps) override { steps = steps_[macroId - 1]; }

private:
    std::vector<std::vector<MacroRecord>> steps_;
};

void StoreFullProfile(ProfileDatabase& db)
{
    db.AddProfile({0, u"Profile 1", 0, u"", 0});
    for (int i = 0; i < kMacros; ++i) {
        // Each step of a macro carries the id that AddMacro returned.
        const int id = db.AddMacro(u"Macro");
        db.AddMacroRecords(MacroSteps(id));
    }
    for (const KeyAction& action : FullProfile())
        db.SaveKeyAction(action);
}

void BuildPayloadsFromMemory(benchmark::State& state)
{
    const std::vector<KeyAction> actions = FullProfile();
    MemoryMacros macros;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildKeyMapPayloads(actions, macros));
}
BENCHMARK(BuildPayloadsFromMemory)->Unit(benchmark::kMicrosecond);

void BuildPayloadsFromDatabase(benchmark::State& state)
{
    BenchFolder folder;
    ProfileDatabase db;
    db.OpenForModel(folder.AsText(), u"ORVA 87_V1");
    StoreFullProfile(db);
    // The actions are listed and StoredKeyMapMacros is built again in every iteration, so the
    // database reads are timed together with the build.
    for (auto _ : state) {
        std::vector<KeyAction> actions;
        db.ListKeyActions(1, 0, actions);
        StoredKeyMapMacros macros(db);
        benchmark::DoNotOptimize(BuildKeyMapPayloads(actions, macros));
    }
}
BENCHMARK(BuildPayloadsFromDatabase)->Unit(benchmark::kMicrosecond);

void ReadTipsOf87Keys(benchmark::State& state)
{
    BenchFolder folder;
    ProfileDatabase db;
    db.OpenForModel(folder.AsText(), u"ORVA 87_V1");
    db.AddProfile({0, u"Profile 1", 0, u"", 0});
    for (int key = 1; key <= kBoardKeys; ++key)
        db.SaveKeyAction({0, 1, 0, key, 0, u"", 2 + key % 8, key, 0, 0, u"Label 标签"});
    KeyActions keys(db);
    for (auto _ : state) {
        for (const KeyAction& action : keys.List(1, 0))
            benchmark::DoNotOptimize(KeyTip(action));
    }
}
BENCHMARK(ReadTipsOf87Keys)->Unit(benchmark::kMicrosecond);

// One full upload on the emulated keyboard, timed from its report log.
void PrintUploadDuration()
{
    BenchFolder folder;
    ProfileDatabase db;
    db.OpenForModel(folder.AsText(), u"ORVA 87_V1");
    StoreFullProfile(db);

    auto transport = std::make_shared<EmulatedHidTransport>();
    EmulatedKeyboardSetup setup;
    setup.name = "legacy";
    auto keyboard = transport->AddKeyboard(setup);
    HidDeviceManager manager(transport);
    // The device must be accepted before Refresh, or FindDevice has nothing to return.
    manager.AddAcceptedDevice(setup.vendorId, setup.productId, u"VID_1209&PID_0001");
    manager.Refresh();
    KeyboardCommands commands(manager, 1, manager.FindDevice(setup.vendorId, setup.productId));

    constexpr int kRuns = 5;
    // 21 reports at 32 ms apart plus 50 ms gives 722 ms; from the first report to the last there
    // are only 20 gaps, which gives 690 ms.
    constexpr double kFloorMs = 21 * 32.0 + 50.0;
    constexpr double kFirstToLastFloorMs = 20 * 32.0 + 50.0;
    double worst = 0;
    double sum = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The log is cleared so that each run counts only its own reports.
        transport->Log().Clear();
        UploadKeyMap(db, commands, 1, 0);
        const std::vector<LoggedReport> log = keyboard->Log();
        // Any count other than 21 prints a message and ends without figures.
        if (log.size() != 21) {
            std::printf("upload sent %zu reports, not 21\n", log.size());
            return;
        }
        // timeUs is in microseconds, so dividing by 1000 gives milliseconds.
        const double ms = (log.back().timeUs - log.front().timeUs) / 1000.0;
        worst = std::max(worst, ms);
        sum += ms;
    }
    std::printf("key-map upload, first report to last, %d runs: mean %.2f ms, worst %.2f ms\n", kRuns,
                sum / kRuns, worst);
    std::printf("  ratio to 21 x 32 ms + 50 ms (%.0f ms): mean %.3f, worst %.3f\n", kFloorMs,
                sum / kRuns / kFloorMs, worst / kFloorMs);
    std::printf("  ratio to the first-to-last floor 20 x 32 ms + 50 ms (%.0f ms): mean %.3f, worst %.3f\n",
                kFirstToLastFloorMs, sum / kRuns / kFirstToLastFloorMs, worst / kFirstToLastFloorMs);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // This runs after every registered benchmark, whatever the command line filtered.
    PrintUploadDuration();
    return 0;
}
