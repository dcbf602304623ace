/*
 * Reads a whole file in binary mode; an unopenable file gives an empty string.
 */
#include "support/ReadFile.h"

#include <fstream>
#include <iterator>

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
