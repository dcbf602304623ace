/*
 * Reads a keyboard's capabilities from its layout XML into a LayoutDefinition, and builds the
 * layout file's path from a name taken from config.xml. ReadLayoutCapabilities enters device.info
 * and searches function, firmware and light in turn. Each search moves forward, so they must
 * appear in that order. ReadLight then fills the lighting defaults, maxima and the list of light
 * modes from the light element's info children.
 */
#include "definitions/LayoutDefinition.h"

#include "base/Numbers.h"
#include "base/Trace.h"
#include "definitions/DefinitionFile.h"
#include "xml/XmlDocument.h"

namespace {

int32_t Number(const XmlDocument& xml, TextView name)
{
    return DecimalToInt(xml.GetAttribute(name));
}

void ReadLight(XmlDocument& xml, LayoutDefinition& definition)
{
    // Only the exact value 1 sets a flag; 2, 0 or a missing attribute all read as false.
    definition.rgbKeyboard = Number(xml, u"rgb_keyboard") == 1;
    definition.showSleepTime = Number(xml, u"show_sleeptime") == 1;
    definition.defaultMode = Number(xml, u"default_mode");
    definition.defaultBrightness = Number(xml, u"default_brightness");
    definition.defaultSpeed = Number(xml, u"default_speed");
    definition.brightnessMax = Number(xml, u"brightness_max");
    definition.speedMax = Number(xml, u"speed_max");
    // The modes are cleared before entering the element, so a light element without children
    // leaves an empty list, not the previous keyboard's modes.
    definition.lightModes.clear();
    if (!xml.EnterElement())
        return;
    while (xml.FindElement(u"info"))
        definition.lightModes.push_back({xml.GetAttribute(u"name"), Number(xml, u"mode"), Number(xml, u"attribute")});
    xml.LeaveElement();
}

} // namespace

Text LayoutPath(const Text& moduleFolder, const Text& layoutName)
{
    // The name comes from config.xml and must not lead out of the layouts
    // folder: no separator, no "..", no NUL that would cut the path short.
    if (layoutName.find_first_of(Text(u"/\\\0", 3)) != Text::npos || layoutName.find(u"..") != Text::npos) {
        Trace("definitions", "layout name refused: %s", TextToUtf8(layoutName).c_str());
        return {};
    }
    return moduleFolder + u"layouts/" + layoutName + u".xml";
}

LayoutCapabilitiesRead ReadLayoutCapabilities(const Text& path, LayoutDefinition& definition)
{
    LayoutCapabilitiesRead read;
    // Cleared before any check, so even a refused or unreadable file leaves no stale firmware
    // address behind.
    definition.firmwareAddress.clear();
    XmlDocument xml;
    if (CheckDefinitionFile(path) != FileRefusal::None || !xml.LoadFile(path) ||
        !xml.FindElement(u"device.info") || !xml.EnterElement())
        return read;
    read.loaded = true;
    if (xml.FindElement(u"function"))
        definition.functionFlags = Number(xml, u"value");
    if (xml.FindElement(u"firmware"))
        definition.firmwareAddress = xml.GetAttribute(u"url");
    if (xml.FindElement(u"light")) {
        read.lightRead = true;
        ReadLight(xml, definition);
    }
    return read;
}
