/*
 * Reads the keyboard picture and its keys from a layout file. ReadLayoutKeys finds the Keyboard
 * element under device.info and fills the picture's position and size. ReadKeyItems then reads
 * every key element of KeyItems, and ReadKey uses ParseKeyRect for each key's rectangle. Every
 * position is clamped to ±kMaxLayoutCoordinate and every size to 0..kMaxLayoutCoordinate, so right
 * and bottom reach at most 2^21 and cannot overflow.
 */
#include "definitions/LayoutKeys.h"

#include "base/Numbers.h"
#include "definitions/DefinitionFile.h"
#include "xml/XmlDocument.h"

#include <algorithm>

namespace {

int32_t Coordinate(int32_t value)
{
    return std::clamp(value, -kMaxLayoutCoordinate, kMaxLayoutCoordinate);
}

int32_t Extent(int32_t value)
{
    // Negative sizes become 0, which gives an empty rectangle at (x, y).
    return std::clamp(value, 0, kMaxLayoutCoordinate);
}

int32_t Number(const XmlDocument& xml, TextView name)
{
    return DecimalToInt(xml.GetAttribute(name));
}

LayoutKey ReadKey(const XmlDocument& xml)
{
    LayoutKey key;
    key.code = HexToUInt(xml.GetAttribute(u"code"));
    key.name = xml.GetAttribute(u"name");
    key.desc = xml.GetAttribute(u"desc");
    key.keyIndex = Number(xml, u"key_index");
    key.lightIndex = Number(xml, u"light_index");
    key.icon = xml.GetAttribute(u"icon");
    key.rowCol = xml.GetAttribute(u"row_col");
    key.rect = ParseKeyRect(xml.GetAttribute(u"rect"));
    return key;
}

void ReadKeyItems(XmlDocument& xml, LayoutKeys& layout)
{
    // Keyboard is entered first, because KeyItems is one of its children, not a sibling.
    if (!xml.EnterElement() || !xml.FindElement(u"KeyItems") || !xml.EnterElement())
        return;
    while (xml.FindElement(u"key")) {
        LayoutKey key = ReadKey(xml);
        // Keys with a zero or negative index are still listed for the picture but get no map
        // entry. A later key with the same code overwrites an earlier one in both maps.
        if (key.keyIndex > 0 && key.lightIndex > 0) {
            layout.keyIndexByCode[key.code] = key.keyIndex;
            layout.lightIndexByCode[key.code] = key.lightIndex;
        }
        layout.keys.push_back(std::move(key));
    }
}

} // namespace

KeyRect ParseKeyRect(TextView text)
{
    // parts keeps 0 for any number whose '#' is missing. For example, "10#20#30#40" gives x 10, y
    // 20, w 30 and h 40, so the result is {10, 20, 40, 60}.
    int32_t parts[3] = {};
    for (int32_t& part : parts) {
        const size_t mark = text.find(u'#');
        if (mark == TextView::npos)
            continue;
        part = DecimalToInt(text.substr(0, mark));
        text.remove_prefix(mark + 1);
    }
    const int32_t x = Coordinate(parts[0]);
    const int32_t y = Coordinate(parts[1]);
    const int32_t w = Extent(parts[2]);
    const int32_t h = Extent(DecimalToInt(text));
    return {x, y, x + w, y + h};
}

LayoutKeys ReadLayoutKeys(const Text& path)
{
    LayoutKeys layout;
    XmlDocument xml;
    if (CheckDefinitionFile(path) != FileRefusal::None || !xml.LoadFile(path) ||
        !xml.FindElement(u"device.info") || !xml.EnterElement() || !xml.FindElement(u"Keyboard"))
        return layout;
    // This is set as soon as Keyboard is found, even if KeyItems is absent and no keys follow.
    layout.hasPicture = true;
    KeyboardPicture& picture = layout.picture;
    picture.xpos = Coordinate(Number(xml, u"xpos"));
    picture.ypos = Coordinate(Number(xml, u"ypos"));
    picture.width = Extent(Number(xml, u"width"));
    picture.height = Extent(Number(xml, u"height"));
    picture.image = u"keyboard/" + xml.GetAttribute(u"image");
    ReadKeyItems(xml, layout);
    return layout;
}
