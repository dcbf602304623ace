#include "profiles/ProfileFile.h"
#include "store/ProfileDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Export and import of a full profile file: 87 keys of which 12 are on
// macros of 30 steps each. Both run on the UI thread, so each must stay well
// below what a user notices (the goal is under 50 ms).
namespace {

constexpr int kKeys = 87;
constexpr int kMacros = 12;
constexpr int kSteps = 30;

class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orva-profile-file-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        std::filesystem::create_directories(path_ / "db");
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Text AsText() const { return Utf8ToText(path_.string() + "/"); }
    Text File(const std::string& name) const { return Utf8ToText((path_ / name).string()); }

private:
    std::filesystem::path path_;
};

// A database holding the profile; its id.
int32_t Seed(ProfileDatabase& db)
{
    ProfileInfo info;
    info.name = u"Game";
    const int32_t profile = db.AddProfile(info);
    int32_t macros[kMacros] = {};
    for (int m = 0; m < kMacros; ++m) {
        MacroInfo macro;
        macro.name = u"Macro 宏 " + Utf8ToText(std::to_string(m));
        macro.play_times = 1;
        macro.delay_type = 1;
        macros[m] = db.AddMacroFull(macro);
        std::vector<MacroRecord> steps;
        for (int s = 0; s < kSteps; ++s)
            steps.push_back({0, macros[m], 2 + s % 2, s, 65 + s / 2, 10, u"A"});
        db.AddMacroRecords(steps);
    }
    for (int key = 1; key <= kKeys; ++key) {
        const bool onMacro = key <= kMacros;
        db.SaveKeyAction({0, profile, 0, key, key, u"Key", onMacro ? 3 : 1, onMacro ? macros[key - 1] : key + 1,
                          0, 0, u"Desc"});
    }
    return profile;
}

void ExportProfile(benchmark::State& state)
{
    BenchFolder folder;
    ProfileDatabase db;
    db.OpenForModel(folder.AsText(), u"ORVA 87_V1");
    const int32_t profile = Seed(db);
    const Text path = folder.File("Game.xml");
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportProfileFile(db, profile, u"Game", path));
    db.CloseDatabase();
}
BENCHMARK(ExportProfile)->Unit(benchmark::kMillisecond);

// Into another database, so that every macro is created (they are removed
// again outside the timing; the profiles stay, as a user's would).
void ImportProfile(benchmark::State& state)
{
    BenchFolder folder;
    const Text path = folder.File("Game.xml");
    {
        ProfileDatabase source;
        source.OpenForModel(folder.AsText(), u"source");
        ExportProfileFile(source, Seed(source), u"Game", path);
        source.CloseDatabase();
    }
    ProfileDatabase db;
    db.OpenForModel(folder.AsText(), u"target");
    for (auto _ : state) {
        const ImportedProfile imported = ImportProfileFile(db, path);
        if (imported.status != ImportStatus::Imported || imported.addedMacros.size() != kMacros)
            state.SkipWithError("import failed");
        state.PauseTiming();
        for (const MacroInfo& macro : imported.addedMacros)
            db.DeleteMacro(macro.macro_id);
        state.ResumeTiming();
    }
    db.CloseDatabase();
}
BENCHMARK(ImportProfile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
