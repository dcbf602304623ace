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

// Dependencies point downward only: app -> pages -> pagekit -> ui, and pages ->
// protocol -> device; every folder may use the common ground below. Pages
// reach the keyboard through protocol only, and a page may use the key map's
// folder (keys), which every page that changes keys relies on.
const std::set<std::string> kCommon = {"base", "platform", "xml", "store", "definitions"};

const fs::path kSource = fs::path(ORVA_SOURCE_DIR) / "src";

std::vector<std::string> ReadLines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The page folders: those (beside app and pagekit) with a page module.
std::set<std::string> PageFolders()
{
    std::set<std::string> pages;
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        if (!entry.is_regular_file())
            continue;
        const std::string folder = fs::relative(entry.path(), kSource).begin()->string();
        if (folder == "app" || folder == "pagekit")
            continue;
        for (const std::string& line : ReadLines(entry.path())) {
            if (line.find("#include \"pagekit/PageModule.h\"") != std::string::npos)
                pages.insert(folder);
        }
    }
    return pages;
}

// The model files of a page folder: the sources its CMakeLists.txt builds
// outside the GUI part, and their headers. They hold the rules without Qt.
std::set<std::string> ModelStems(const std::string& folder)
{
    std::set<std::string> stems;
    int gui = 0;
    const std::regex source(R"re(([A-Za-z0-9_]+)\.cpp)re");
    for (const std::string& line : ReadLines(kSource / folder / "CMakeLists.txt")) {
        if (line.find("if(ORVA_GUI)") != std::string::npos)
            ++gui;
        else if (gui > 0 && line.find("endif()") != std::string::npos)
            --gui;
        std::smatch match;
        if (gui == 0 && std::regex_search(line, match, source))
            stems.insert(match[1].str());
    }
    return stems;
}

std::set<std::string> Allowed(const std::string& folder, const std::set<std::string>& pages, bool model)
{
    std::set<std::string> allowed = kCommon;
    allowed.insert(folder);
    if (folder == "app") {
        allowed.insert(pages.begin(), pages.end());
        for (const char* f : {"pagekit", "ui", "protocol", "device", "service"})
            allowed.insert(f);
    } else if (pages.contains(folder)) {
        allowed.insert({"protocol", "keys"});
        if (!model)
            allowed.insert({"pagekit", "ui"});
    } else if (folder == "pagekit") {
        allowed.insert("ui");
    } else if (folder == "protocol") {
        allowed.insert("device");
    } else if (folder == "base") {
        allowed = {"base"};
    } else if (folder == "xml" || folder == "definitions" || folder == "store") {
        allowed = {"base", "xml", "definitions", "store"};
    }
    // ui, platform and device stand on the common ground only.
    return allowed;
}

// Folders whose files never include Qt; page models neither.
const std::set<std::string> kQtFree = {"xml", "store", "protocol", "device", "definitions", "base"};

struct Violation {
    std::string file;
    std::string include;
};

TEST(IncludeRule, EveryFolderIncludesOnlyWhatLiesBelowIt)
{
    ASSERT_TRUE(fs::is_directory(kSource));
    const std::set<std::string> pages = PageFolders();
    EXPECT_TRUE(pages.contains("keys") && pages.contains("lighting")) << "page folders not found";
    std::map<std::string, std::set<std::string>> models;
    for (const std::string& page : pages)
        models[page] = ModelStems(page);
    EXPECT_TRUE(models["keys"].contains("KeyActions")) << "page models not found";

    const std::regex projectInclude(R"re(^\s*#\s*include\s+"([a-z]+)/[^"]+")re");
    const std::regex qtInclude(R"re(^\s*#\s*include\s+<(Q[A-Za-z]+|qt[^>]*)>)re");
    std::vector<Violation> violations;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        if (!entry.is_regular_file())
            continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp")
            continue;
        const std::string file = fs::relative(entry.path(), kSource).string();
        const std::string folder = fs::relative(entry.path(), kSource).begin()->string();
        const bool model = models[folder].contains(entry.path().stem().string());
        const std::set<std::string> allowed = Allowed(folder, pages, model);
        ++files;
        for (const std::string& line : ReadLines(entry.path())) {
            std::smatch match;
            if (std::regex_search(line, match, projectInclude) && !allowed.contains(match[1].str()))
                violations.push_back({file, line});
            if ((kQtFree.contains(folder) || model) && std::regex_search(line, match, qtInclude))
                violations.push_back({file, line});
        }
    }
    EXPECT_GT(files, 100u);
    for (const Violation& v : violations)
        ADD_FAILURE() << v.file << ": " << v.include;
}

} // namespace
