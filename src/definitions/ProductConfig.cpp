#include "definitions/ProductConfig.h"

#include "base/Format.h"
#include "base/Numbers.h"
#include "base/Trace.h"
#include "definitions/DefinitionFile.h"
#include "xml/XmlDocument.h"

namespace {

int32_t HexId(const Text& text)
{
    // The parsed unsigned value is stored as int32_t; DevicePathPattern converts it back to
    // unsigned for formatting.
    return static_cast<int32_t>(HexToUInt(text));
}

KeyboardEntry ReadKeyboard(const XmlDocument& xml)
{
    KeyboardEntry entry;
    entry.name = xml.GetAttribute(u"name");
    entry.deviceType = DecimalToInt(xml.GetAttribute(u"type"));
    entry.vendorId = HexId(xml.GetAttribute(u"vid"));
    entry.productId = HexId(xml.GetAttribute(u"pid"));
    entry.layoutFile = xml.GetAttribute(u"layout_file");
    entry.pathPattern = DevicePathPattern(entry.vendorId, entry.productId);
    return entry;
}

void ReadSoftware(XmlDocument& xml, ProductConfig& config)
{
    SoftwareInfo& software = config.software;
    // Caption and version are attributes of software itself, so they are read before entering its
    // children.
    software.caption = xml.GetAttribute(u"caption");
    software.version = xml.GetAttribute(u"version");
    if (!xml.EnterElement())
        return;
    // The children are searched forward in this order; one placed before an earlier-found sibling
    // is not seen.
    if (xml.FindElement(u"website"))
        software.websiteAddress = xml.GetAttribute(u"url");
    if (xml.FindElement(u"store"))
        software.storeAddress = xml.GetAttribute(u"url");
    if (xml.FindElement(u"upgrade"))
        software.updateAddress = xml.GetAttribute(u"url");
    if (xml.FindElement(u"copyright")) {
        config.hasCopyright = true;
        software.copyright = xml.GetAttribute(u"info");
    }
    xml.LeaveElement();
}

} // namespace

Text ProductConfigPath(const Text& moduleFolder)
{
    return moduleFolder + u"config.xml";
}

Text DevicePathPattern(int32_t vendorId, int32_t productId)
{
    // For example, vendor 0x1A2C and product 0x0B give "VID_1A2C&PID_000B"; %04X pads with zeros
    // and prints upper-case hex.
    return FormatText(u"VID_%04X&PID_%04X", static_cast<uint32_t>(vendorId), static_cast<uint32_t>(productId));
}

ProductConfig ReadProductConfig(const Text& path)
{
    ProductConfig config;
    // CheckDefinitionFile has already traced any refusal, so these cases return without a second
    // trace line.
    switch (CheckDefinitionFile(path)) {
    case FileRefusal::None: break;
    case FileRefusal::Missing: config.status = ProductConfigStatus::Missing; return config;
    default: config.status = ProductConfigStatus::Unreadable; return config;
    }
    XmlDocument xml;
    if (!xml.LoadFile(path) || !xml.FindElement(u"config") || !xml.EnterElement()) {
        config.status = ProductConfigStatus::IllFormed;
        Trace("definitions", "%s: not a product configuration", TextToUtf8(path).c_str());
        return config;
    }
    if (xml.FindElement(u"device.info") && xml.EnterElement()) {
        while (xml.FindElement(u"keyboard"))
            config.keyboards.push_back(ReadKeyboard(xml));
        xml.LeaveElement();
    }
    if (xml.FindElement(u"software")) {
        config.hasSoftware = true;
        ReadSoftware(xml, config);
    }
    // A file with a software element but no keyboards is still NoKeyboards, though hasSoftware and
    // the software texts stay filled.
    config.status = config.keyboards.empty() ? ProductConfigStatus::NoKeyboards : ProductConfigStatus::Read;
    if (config.keyboards.empty())
        Trace("definitions", "%s: no keyboard entries", TextToUtf8(path).c_str());
    return config;
}
