#pragma once

#include "base/Text.h"

#include <filesystem>
#include <string>

// A fresh folder under the test root (ORVA_TEST_ROOT, else the system's temp
// folder), removed with its content when the test ends. Stands in for the
// user data folder or the module folder, with its "db" subfolder made.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // With a trailing '/', as the program's folder functions give it.
    Text AsText() const;
    std::filesystem::path Db(const std::string& name) const { return path_ / "db" / name; }

private:
    std::filesystem::path path_;
};

// The standard output of a shell command; ok when it exited with 0.
struct CommandOutput {
    bool ok = false;
    std::string text;
};
CommandOutput RunCommand(const std::string& command);
bool HaveSqliteTool();
