#include "device/InterfacePath.h"

#include "base/Format.h"

namespace {

constexpr TextView kPrefix = u"\\\\?\\HID#";

} // namespace

Text MakeInterfacePath(uint16_t vendorId, uint16_t productId, int32_t interfaceNumber,
                       std::string_view nativeNode)
{
    Text path(kPrefix);
    path += FormatText(u"VID_%04X&PID_%04X", vendorId, productId);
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
    const size_t hash = interfacePath.find(u'#', kPrefix.size());
    if (hash == TextView::npos || hash + 1 == interfacePath.size())
        return {};
    return TextToUtf8(interfacePath.substr(hash + 1));
}
