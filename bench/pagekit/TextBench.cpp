#include "definitions/IniFile.h"
#include "pagekit/TextCatalogue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The texts of a start-up from an oversized (60 MB) language file: choosing
// the language reads and indexes the file once, after which every one of the
// window's texts is a lookup in memory. Reading the file for each text, as a
// plain profile-string reader does, is measured beside it for comparison.
namespace {

constexpr int kStartupTexts = 150;
constexpr size_t kFileBytes = size_t{60} << 20;

class LanguageFolder {
public:
    LanguageFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orva-text-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        std::filesystem::create_directories(path_ / "language");
        // UTF-16LE with byte-order mark, as shipped: the window's texts first,
        // then filler keys up to the size.
        std::u16string content = u"[KB.DIALOG]\r\n";
        for (int id = 1; id <= kStartupTexts; ++id)
            content += Utf8ToText(std::to_string(id)) + u"=Text number " + Utf8ToText(std::to_string(id)) + u" 文字\r\n";
        for (int id = 100000; content.size() * 2 < kFileBytes; ++id)
            content += Utf8ToText(std::to_string(id)) + u"=A filler text that nobody will ever show on screen\r\n";
        std::ofstream out(path_ / "language" / "1033.lan", std::ios::binary);
        out.write("\xFF\xFE", 2);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size() * 2));
        out.close();
        std::filesystem::copy_file(path_ / "language" / "1033.lan", path_ / "language" / "2052.lan");
    }
    ~LanguageFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Text AsText() const { return Utf8ToText(path_.string() + "/"); }
    std::string File() const { return (path_ / "language" / "1033.lan").string(); }

private:
    std::filesystem::path path_;
};

LanguageFolder& Folder()
{
    static LanguageFolder folder;
    return folder;
}

// Choosing a language, then the window's texts: one read of the file.
void ChooseLanguageThenStartupTexts(benchmark::State& state)
{
    std::atomic<int32_t> language{1033};
    const TextCatalogue texts(Folder().AsText(), language);
    for (auto _ : state) {
        language = language == 1033 ? 2052 : 1033;
        for (int id = 1; id <= kStartupTexts; ++id)
            benchmark::DoNotOptimize(texts.LoadText(id));
    }
    state.counters["texts"] = kStartupTexts;
}
BENCHMARK(ChooseLanguageThenStartupTexts)->Unit(benchmark::kMillisecond);

// One text once the language's file has been read.
void LookupOfAChosenLanguage(benchmark::State& state)
{
    std::atomic<int32_t> language{1033};
    const TextCatalogue texts(Folder().AsText(), language);
    texts.LoadText(1);
    int id = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(texts.LoadText(1 + id++ % kStartupTexts));
}
BENCHMARK(LookupOfAChosenLanguage);

// For comparison: one text read from the file itself.
void OneTextReadFromTheFile(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadProfileString(Folder().File(), u"KB.DIALOG", u"60", 260));
}
BENCHMARK(OneTextReadFromTheFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
