#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Dependencies point downward only. Every folder may use the common ground
// below; these are the other folders each one may include.
const std::set<std::string> kCommon = {"base", "platform", "xml", "store", "definitions"};

const std::set<std::string> kPages = {"keys", "macros", "lighting", "profiles", "update"};

std::set<std::string> Allowed(const std::string& folder)
{
    std::set<std::string> allowed = kCommon;
    allowed.insert(folder);
    if (folder == "app") {
        for (const char* f :
             {"shell", "ui", "protocol", "device", "keys", "macros", "lighting", "profiles", "update", "service"})
            allowed.insert(f);
    } else if (kPages.contains(folder)) {
        allowed.insert(kPages.begin(), kPages.end());
        for (const char* f : {"shell", "ui", "protocol", "device"})
            allowed.insert(f);
    } else if (folder == "shell") {
        allowed.insert("ui");
    } else if (folder == "protocol") {
        allowed.insert("device");
    } else if (folder == "ui" || folder == "platform") {
        // Stand on the common ground only.
    } else if (folder == "base") {
        allowed = {"base"};
    } else if (folder == "xml" || folder == "definitions" || folder == "store") {
        allowed = {"base", "xml", "definitions", "store", "platform"};
        allowed.erase("platform");
    }
    return allowed;
}

// Folders whose files never include Qt.
const std::set<std::string> kQtFree = {"xml", "store", "protocol", "device", "definitions", "base"};

struct Violation {
    std::string file;
    std::string include;
};

TEST(IncludeRule, EveryFolderIncludesOnlyWhatLiesBelowIt)
{
    const fs::path src = fs::path(ORVA_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src));
    const std::regex projectInclude(R"re(^\s*#\s*include\s+"([a-z]+)/[^"]+")re");
    const std::regex qtInclude(R"re(^\s*#\s*include\s+<(Q[A-Za-z]+|qt[^>]*)>)re");

    std::vector<Violation> violations;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file())
            continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp")
            continue;
        const std::string folder = fs::relative(entry.path(), src).begin()->string();
        const std::set<std::string> allowed = Allowed(folder);
        std::ifstream in(entry.path());
        std::string line;
        ++files;
        while (std::getline(in, line)) {
            std::smatch match;
            if (std::regex_search(line, match, projectInclude) && !allowed.contains(match[1].str()))
                violations.push_back({fs::relative(entry.path(), src).string(), line});
            if (kQtFree.contains(folder) && std::regex_search(line, match, qtInclude))
                violations.push_back({fs::relative(entry.path(), src).string(), line});
        }
    }
    EXPECT_GT(files, 100u);
    for (const Violation& v : violations)
        ADD_FAILURE() << v.file << ": " << v.include;
}

} // namespace
