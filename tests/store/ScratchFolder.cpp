/*
 * Provides a per-test temporary folder with a "db" subfolder, removed on destruction, plus helpers
 * that run a shell command and capture its output. The folder lives under ORVA_TEST_ROOT when set,
 * else the system temp folder.
 */
#include "ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

ScratchFolder::ScratchFolder()
{
    const char* root = std::getenv("ORVA_TEST_ROOT");
    // An empty ORVA_TEST_ROOT falls back to the temp folder too.
    std::filesystem::path base = root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base);
    std::string pattern = (base / "store-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX suffix in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Without a folder of its own a test must not fall back to the working
    // folder, which is the module folder of the build.
    if (!mkdtemp(buffer.data()))
        std::abort();
    path_ = buffer.data();
    std::filesystem::create_directories(path_ / "db");
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // Restores owner access first so remove_all can delete a db folder whose permissions were
    // narrowed; errors are ignored so the destructor never throws.
    std::filesystem::permissions(path_ / "db", std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

Text ScratchFolder::AsText() const
{
    return Utf8ToText(path_.string() + "/");
}

CommandOutput RunCommand(const std::string& command)
{
    CommandOutput out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.text.append(chunk, n);
    // pclose gives the exit status, so ok only when the command exited with 0.
    out.ok = pclose(pipe) == 0;
    return out;
}

bool HaveSqliteTool()
{
    return RunCommand("sqlite3 -version 2>/dev/null").ok;
}
