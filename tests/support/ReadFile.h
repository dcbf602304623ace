#pragma once

#include <filesystem>
#include <string>

// The whole contents of a file, as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
