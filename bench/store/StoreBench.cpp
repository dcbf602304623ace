/*
 * Times ProfileDatabase calls on an on-disk database with Google Benchmark. Each benchmark makes
 * its own BenchFolder, a unique temporary folder that is removed with everything in it when the
 * benchmark function returns, and opens the database there for one model. Work outside the `for
 * (auto _ : state)` loop, such as creating macros or seeding 255 key actions, is setup and is not
 * timed.
 */
#include "store/ProfileDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The profile database's hot paths on a real file: a profile import, saving
// every macro's steps, the per-key lighting page's click (on the UI thread, so
// it must stay well below one 16 ms frame) and the key page's load.
namespace {

class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orva-store-bench-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX inside pattern's own buffer, which is why the
        // string is passed by data() and stored only once it holds a unique name.
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        std::filesystem::create_directories(path_ / "db");
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // The trailing slash lets callers treat the result as a folder prefix.
    Text AsText() const { return Utf8ToText(path_.string() + "/"); }

private:
    std::filesystem::path path_;
};

constexpr int kImportKeys = 255;
constexpr int kMacros = 12;
constexpr int kStepsPerMacro = 30;
constexpr int kBoardKeys = 87;

KeyAction Assignment(int key)
{
    // The eighth field cycles through 1 to 12 with the key: key 13 gives 1 + 13 % 12 = 2, and key
    // 12 gives 1.
    return {0, 1, 0, key, key, u"Key", 3, 1 + key % kMacros, 0, 0, u"Macro 宏"};
}

void SaveKeyAction255(benchmark::State& state)
{
    BenchFolder folder;
    ProfileDatabase db;
    db.OpenForModel(folder.AsText(), u"ORVA 87_V1");
    // Each iteration saves all 255 assignments again into the same database.
    for (auto _ : state) {
        for (int key = 1; key <= kImportKeys; ++key)
            benchmark::DoNotOptimize(db.SaveKeyAction(Assignment(key)));
    }
}
BENCHMARK(SaveKeyAction255)->Unit(benchmark::kMillisecond);

void AddMacroRecords12x30(benchmark::State& state)
{
    BenchFolder folder;
    ProfileDatabase db;
    db.OpenForModel(folder.AsText(), u"ORVA 87_V1");
    std::vector<std::vector<MacroRecord>> macros(kMacros);
    for (int m = 0; m < kMacros; ++m) {
        const int id = db.AddMacro(u"Macro");
        for (int i = 0; i < kStepsPerMacro; ++i)
            macros[m].push_back({0, id, 2 + i % 2, i, 0x41 + i % 26, 10, u"A down"});
    }
    for (auto _ : state) {
        for (const auto& records : macros) {
            // front().macro_id is the id AddMacro returned for this macro, so each iteration
            // clears and rewrites 30 steps for each of the 12 macros.
            db.DeleteMacroRecords(records.front().macro_id);
            db.AddMacroRecords(records);
        }
    }
}
BENCHMARK(AddMacroRecords12x30)->Unit(benchmark::kMillisecond);

void DeleteThenAddKeyLights87(benchmark::State& state)
{
    BenchFolder folder;
    ProfileDatabase db;
    db.OpenForModel(folder.AsText(), u"ORVA 87_V1");
    std::vector<KeyLight> slot;
    for (int key = 0; key < kBoardKeys; ++key)
        slot.push_back({0, 1, 128, 4 + key, 0x00FF00 + key});
    for (auto _ : state) {
        db.DeleteKeyLights(128);
        benchmark::DoNotOptimize(db.AddKeyLights(slot));
    }
}
BENCHMARK(DeleteThenAddKeyLights87)->Unit(benchmark::kMicrosecond);

void ListKeyActionsFullProfile(benchmark::State& state)
{
    BenchFolder folder;
    ProfileDatabase db;
    db.OpenForModel(folder.AsText(), u"ORVA 87_V1");
    for (int key = 1; key <= kImportKeys; ++key)
        db.SaveKeyAction(Assignment(key));
    std::vector<KeyAction> list;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.ListKeyActions(1, 0, list));
    // Reports how many rows the last listing returned.
    state.counters["rows"] = static_cast<double>(list.size());
}
BENCHMARK(ListKeyActionsFullProfile)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
