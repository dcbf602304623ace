/*
 * Converts between hidraw nodes and interface paths of the form
 * \\?\HID#VID_xxxx&PID_xxxx&MI_xx#node. NativeNodeOf takes the node back out of such a path.
 * InterfacePathFromSysfs finds the ids and interface number by walking a sysfs device path.
 */
#include "device/InterfacePath.h"

#include "base/Format.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace {

constexpr TextView kPrefix = u"\\\\?\\HID#";

struct HidDeviceIds {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

bool IsHex(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

bool IsDecimal(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

template <typename T>
T ParseUnsigned(std::string_view text, int base)
{
    T value = 0;
    // The parse result is ignored, so text that is not a number leaves 0. The callers check the
    // digits first.
    std::from_chars(text.data(), text.data() + text.size(), value, base);
    return value;
}

// "0003:1209:0001.0005": bus, vendor, product, instance, in hexadecimal.
std::optional<HidDeviceIds> HidDevicePart(std::string_view part)
{
    // "0003:1209:0001.0005" has 19 characters, with separators at 4, 9 and 14. It gives vendor
    // 0x1209 and product 0x0001.
    if (part.size() != 19 || part[4] != ':' || part[9] != ':' || part[14] != '.')
        return std::nullopt;
    for (const size_t start : {0, 5, 10, 15})
        if (!IsHex(part.substr(start, 4)))
            return std::nullopt;
    return HidDeviceIds{ParseUnsigned<uint16_t>(part.substr(5, 4), 16),
                        ParseUnsigned<uint16_t>(part.substr(10, 4), 16)};
}

// "1-2.4:1.3": bus-ports:configuration.interface; -1 for anything else.
int32_t UsbInterfaceNumber(std::string_view part)
{
    const size_t dash = part.find('-');
    const size_t colon = part.find(':');
    const size_t dot = part.rfind('.');
    // For "1-2.4:1.3", dash is 1, colon is 5 and the last dot is 7, which gives interface 3. At
    // most three digits are allowed.
    if (dash == std::string_view::npos || colon == std::string_view::npos || dot == std::string_view::npos ||
        !(dash < colon && colon < dot) || !IsDecimal(part.substr(0, dash)) ||
        !IsDecimal(part.substr(colon + 1, dot - colon - 1)) || !IsDecimal(part.substr(dot + 1)) ||
        part.size() - dot - 1 > 3)
        return -1;
    return ParseUnsigned<int32_t>(part.substr(dot + 1), 10);
}

} // namespace

Text MakeInterfacePath(uint16_t vendorId, uint16_t productId, int32_t interfaceNumber,
                       std::string_view nativeNode)
{
    Text path(kPrefix);
    path += FormatText(u"VID_%04X&PID_%04X", vendorId, productId);
    // Numbers above 255, or -1, leave out the MI part.
    if (interfaceNumber >= 0 && interfaceNumber <= 0xFF)
        path += FormatText(u"&MI_%02X", interfaceNumber);
    path += u'#';
    path += Utf8ToText(nativeNode);
    return path;
}

std::string NativeNodeOf(TextView interfacePath)
{
    if (!interfacePath.starts_with(kPrefix))
        return {};
    // The search starts after the prefix, whose own '#' would otherwise match. Everything after
    // the next '#' is the node.
    const size_t hash = interfacePath.find(u'#', kPrefix.size());
    if (hash == TextView::npos || hash + 1 == interfacePath.size())
        return {};
    return TextToUtf8(interfacePath.substr(hash + 1));
}

Text InterfacePathFromSysfs(std::string_view devicePath, std::string_view nativeNode)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0; start <= devicePath.size();) {
        const size_t slash = std::min(devicePath.find('/', start), devicePath.size());
        if (slash > start)
            parts.push_back(devicePath.substr(start, slash - start));
        start = slash + 1;
    }
    // The HID device nearest to the node is its own.
    for (size_t i = parts.size(); i-- > 0;) {
        const std::optional<HidDeviceIds> ids = HidDevicePart(parts[i]);
        if (!ids)
            continue;
        // The part just above the HID device is read as its USB interface.
        const int32_t interfaceNumber = i > 0 ? UsbInterfaceNumber(parts[i - 1]) : -1;
        return MakeInterfacePath(ids->vendorId, ids->productId, interfaceNumber, nativeNode);
    }
    // Without a HID device in the path there are no ids, but NativeNodeOf still finds the node
    // after the second '#'.
    Text path(kPrefix);
    path += u'#';
    path += Utf8ToText(nativeNode);
    return path;
}
