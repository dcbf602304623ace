/*
 * Appends one empty element per event, such as <lone_end_tag tagname="b" offset="12"
 * offset2="16"/>.
 */
#include "xml/XmlReport.h"

#include "base/Numbers.h"
#include "xml/XmlEscape.h"

namespace {

void AppendAttribute(Text& out, std::string_view name, TextView value)
{
    out += u' ';
    out += AsciiToText(name);
    out += u"=\"";
    out += value;
    out += u'"';
}

} // namespace

void XmlReport::Add(std::string_view word)
{
    Add(word, Details{});
}

void XmlReport::Add(std::string_view word, const Details& details)
{
    // The limit is checked before a record starts, so records are never cut, and the last one may
    // carry the text past 1,000 characters.
    if (text_.size() >= kLimit)
        return;
    text_ += u'<';
    text_ += AsciiToText(word);
    if (!details.textName.empty())
        AppendAttribute(text_, details.textName, EscapeXmlValue(details.text));
    if (!details.numberName.empty())
        AppendAttribute(text_, details.numberName, IntToText(details.number));
    if (details.offset2)
        AppendAttribute(text_, "offset2", IntToText(*details.offset2));
    text_ += u"/>";
}
