#pragma once

#include <filesystem>
#include <set>
#include <string>

// Every path below `root` (without following links) with its kind and size,
// except what lies below `skip`: the picture of "everything around" a folder
// that a test compares before and after the code under test ran.
inline std::set<std::string> FileTree(const std::filesystem::path& root, const std::filesystem::path& skip = {})
{
    namespace fs = std::filesystem;
    std::set<std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path& p = it->path();
        if (!skip.empty() && (p == skip || p.string().starts_with(skip.string() + "/"))) {
            if (p == skip)
                it.disable_recursion_pending();
            continue;
        }
        std::string line = p.lexically_relative(root).string();
        if (it->is_symlink())
            line += " -> " + fs::read_symlink(p, error).string();
        else if (it->is_regular_file())
            line += " " + std::to_string(it->file_size());
        else if (it->is_directory())
            line += "/";
        tree.insert(line);
    }
    return tree;
}

// Every path below `root`, relative, '/' after folders.
inline std::set<std::string> ListBelow(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error))
        names.insert(it->path().lexically_relative(root).string() + (it->is_directory() && !it->is_symlink() ? "/" : ""));
    return names;
}
