// Reading a 10 MB profile-like file against pugixml, and building profiles of
// 10,000 and 100,000 items; prints the read ratio and the build growth.

#include "xml/XmlDocument.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <malloc.h>
#include <unistd.h>

namespace {

// 100,000 items of nine attributes each make the file of about 10 MB.
constexpr int kReadItems = 100000;
const char* const kNames[] = {"id", "key_code", "type", "value", "value2", "delay_time", "name", "color", "flags"};
// These are the same nine names as kNames, in the same order. Both readers therefore look up the
// same attributes, and index a of AttributeValue names the same attribute in each.
const char16_t* const kTextNames[] = {u"id", u"key_code", u"type", u"value", u"value2", u"delay_time", u"name",
                                      u"color", u"flags"};

std::filesystem::path Folder()
{
    // The folder is created once per process. The process id in its name keeps concurrent runs
    // apart, and main removes the folder at the end.
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("orva_xml_bench." + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// Values by attribute index: 0 is the item number; 6 is a name ending in three bytes above 0x7F; 7
// is a six-digit colour such as "#100005" for item 5. The rest are (item × (attribute + 3)) %
// 1000, so item 5, attribute 1 gives "20".
std::string AttributeValue(int item, int attribute)
{
    std::string value;
    switch (attribute) {
    case 0: value = std::to_string(item); break;
    case 6: value.append("Macro key ").append(std::to_string(item)).append(" \xE9\x85\x8D"); break;
    case 7: value.append("#").append(std::to_string(100000 + item % 900000)); break;
    default: value = std::to_string((item * (attribute + 3)) % 1000);
    }
    return value;
}

const std::string& ReadFile()
{
    // The file is written on the first call only; every benchmark and repetition then reads the
    // same file, whose lines end in CRLF.
    static const std::string path = [] {
        const std::string p = (Folder() / "profile.xml").string();
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile name=\"bench\">\r\n";
        for (int i = 0; i < kReadItems; ++i) {
            out << "<item";
            for (int a = 0; a < 9; ++a)
                out << ' ' << kNames[a] << "=\"" << AttributeValue(i, a) << '"';
            out << "/>\r\n";
        }
        out << "</profile>\r\n";
        return p;
    }();
    return path;
}

void ReadOrva(benchmark::State& state)
{
    const Text path = Utf8ToText(ReadFile());
    for (auto _ : state) {
        XmlDocument doc;
        if (!doc.LoadFile(path) || !doc.FindElement(u"profile") || !doc.EnterElement())
            state.SkipWithError("profile not read");
        // Summing attribute lengths makes both readers touch every value, and the sum goes to
        // DoNotOptimize so the lookups are not dropped.
        size_t sum = 0;
        while (doc.FindElement(u"item")) {
            for (const char16_t* name : kTextNames)
                sum += doc.GetAttribute(name).size();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void ReadPugixml(benchmark::State& state)
{
    const std::string& path = ReadFile();
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_file(path.c_str()))
            state.SkipWithError("profile not read");
        size_t sum = 0;
        for (pugi::xml_node item : doc.child("profile").children("item")) {
            for (const char* name : kNames)
                sum += std::strlen(item.attribute(name).value());
        }
        benchmark::DoNotOptimize(sum);
    }
}

void Build(benchmark::State& state)
{
    // The item count comes from Arg: 10000 or 100000.
    const int items = static_cast<int>(state.range(0));
    const Text path = Utf8ToText((Folder() / ("built" + std::to_string(items) + ".xml")).string());
    for (auto _ : state) {
        XmlDocument doc;
        doc.SetText(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
        doc.AddElement(u"profile");
        doc.EnterElement();
        for (int i = 0; i < items; ++i) {
            doc.AddElement(u"item");
            for (int a = 0; a < 9; ++a)
                doc.SetAttribute(kTextNames[a], Utf8ToText(AttributeValue(i, a)));
        }
        // Saving is inside the timed loop, so the figure covers both building and writing.
        if (!doc.SaveFile(path))
            state.SkipWithError("profile not written");
    }
}

// Each benchmark runs for at least one second per repetition, three times, and SummaryReporter
// keeps the fastest repetition.
BENCHMARK(ReadOrva)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(ReadPugixml)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(Build)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

// Keeps the least CPU time per iteration of each benchmark over its
// repetitions: the machines that run this are shared, and the least time is
// the one least disturbed by other work.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregate rows such as mean and median, and runs that stopped with an error, are
            // left out so only individual repetitions compete.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // Keys read like "ReadOrva" or "Build/10000", which are the names main looks up.
            std::string key = run.run_name.function_name;
            if (!run.run_name.args.empty())
                key += "/" + run.run_name.args;
            // This is CPU time per iteration in the benchmark's unit, milliseconds here.
            const double time = run.GetAdjustedCPUTime();
            // The first repetition is inserted; later ones replace it only when their time is
            // lower.
            auto [it, added] = times.emplace(key, time);
            if (!added && time < it->second)
                it->second = time;
        }
    }

    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    // Large blocks come from the heap instead of fresh mappings, so that a
    // 100,000-item text (tens of MB) is not charged for page faults that a
    // 10,000-item text avoids by reusing freed memory: the growth figure
    // then shows the work of building, not the allocator's thresholds.
    // ORVA_BENCH_COLD_MEMORY=1 leaves the allocator as it is.
    if (!std::getenv("ORVA_BENCH_COLD_MEMORY")) {
        // Both thresholds are set to 1 GiB. Allocations below that size come from the heap, and
        // freed memory is not returned to the system until more than that is free at the top.
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    // A ratio is printed only when both benchmarks ran; for example, it is not printed when a
    // filter selected only one.
    if (t.count("ReadOrva") && t.count("ReadPugixml"))
        std::printf("read + walk of %d items: XmlDocument %.1f ms, pugixml %.1f ms, ratio %.2f (target at most 2.0)\n",
                    kReadItems, t.at("ReadOrva"), t.at("ReadPugixml"), t.at("ReadOrva") / t.at("ReadPugixml"));
    if (t.count("Build/10000") && t.count("Build/100000"))
        std::printf("build + save: 10,000 items %.1f ms, 100,000 items %.1f ms, growth %.2f (target at most 12)\n",
                    t.at("Build/10000"), t.at("Build/100000"), t.at("Build/100000") / t.at("Build/10000"));
    std::filesystem::remove_all(Folder());
    return 0;
}
