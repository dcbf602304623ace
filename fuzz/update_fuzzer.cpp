// Drives the update path's input handling with arbitrary bytes. The first
// byte chooses the mode:
//   0 (mod 3): the rest is a zip entry name: cleaned and split, every step must
//              be a plain name below the folder;
//   1:         the rest is two version texts split at the first NUL: the
//              comparison must be antisymmetric;
//   2:         the rest is a zip archive, unpacked into a scratch folder: every
//              file that appears must lie inside it, and nothing else may change.
// A broken rule aborts, so a name that escapes is a finding like a crash.
#include "update/Versions.h"
#include "update/ZipExtract.h"
#include "update/ZipNames.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckName(std::string_view name)
{
    const std::string cleaned = CleanEntryName(name);
    Require(cleaned.empty() || (cleaned[0] != '/' && cleaned[0] != '\\'));
    Require(cleaned.size() < 2 || cleaned[1] != ':');
    const auto steps = EntryPathSteps(cleaned);
    if (!steps)
        return;
    Require(!steps->empty());
    for (const std::string& step : *steps) {
        Require(!step.empty() && step != "." && step != "..");
        Require(step.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos);
    }
}

void CheckVersions(std::string_view data)
{
    const size_t split = data.find('\0');
    const Text a = Utf8ToText(data.substr(0, split));
    const Text b = split == std::string_view::npos ? Text() : Utf8ToText(data.substr(split + 1));
    const int ab = CompareVersions(a, b);
    const int ba = CompareVersions(b, a);
    Require(ab == kVersionPartsDiffer ? ba == kVersionPartsDiffer : ab == -ba);
    Require(CompareVersions(a, a) == kVersionsEqual);
    (void)IsUsableVersionText(a);
}

const fs::path& Scratch()
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "orva87-update-fuzz-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr);
        return fs::path(pattern);
    }();
    return root;
}

void CheckArchive(std::string_view data)
{
    const fs::path archive = Scratch() / "package.zip";
    const fs::path folder = Scratch() / "temp";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(archive, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
    ExtractLimits limits;
    limits.maxTotalBytes = 16 << 20;
    ExtractZip(Utf8ToText(archive.string()), Utf8ToText(folder.string() + "/"), limits);
    // Only the archive and the folder may exist beside each other.
    for (const auto& entry : fs::directory_iterator(Scratch()))
        Require(entry.path() == archive || entry.path() == folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        Require(!entry.is_symlink() && (entry.is_regular_file() || entry.is_directory()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        CheckName(rest);
        break;
    case 1:
        CheckVersions(rest);
        break;
    default:
        CheckArchive(rest);
        break;
    }
    return 0;
}
