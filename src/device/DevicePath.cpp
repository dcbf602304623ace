#include "device/DevicePath.h"

#include "base/Numbers.h"

#include <regex>
#include <string>

namespace {

const std::regex& DevicePathPattern()
{
    static const std::regex pattern(
        R"(hid#vid_([\da-zA-Z]{4})&pid_([\da-zA-Z]{4})(&rev_([\da-zA-Z]){4})?(&mi_([\da-zA-Z]){2})?(&col([\da-zA-Z]){2})?)",
        std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
    return pattern;
}

int32_t HexGroup(const std::smatch& match, size_t group)
{
    if (!match[group].matched || match[group].length() == 0)
        return -1;
    return static_cast<int32_t>(HexToUInt(AsciiToText(match[group].str())));
}

} // namespace

DevicePathIds ParseDevicePath(TextView path)
{
    // The pattern is ASCII; other characters become UTF-8 bytes that no
    // character class of it matches, as the UTF-16 units would not.
    const std::string name = TextToUtf8(path);
    std::smatch match;
    if (!std::regex_search(name, match, DevicePathPattern()))
        return {};
    return {true, HexGroup(match, 1), HexGroup(match, 2), HexGroup(match, 6), HexGroup(match, 8)};
}
