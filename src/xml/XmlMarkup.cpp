/*
 * Locates names, attributes and declared encodings in raw document text without building a tree.
 * FindXmlAttribute and ListXmlAttributes both drive ScanXmlAttributes: the first stops at the
 * first matching name, the second collects every span, with offsets counted from the tag's '<'.
 * FindDeclaredEncoding reads the encoding attribute of an XML declaration at offset 0 through that
 * walker. Otherwise it walks the leading HTML tags to a meta Content-Type and cuts the charset out
 * of its content value.
 */
#include "xml/XmlMarkup.h"

#include <array>
#include <string_view>

namespace {

constexpr auto kEndsName = [] {
    std::array<bool, 128> ends{};
    for (char c : std::string_view(" \t\r\n/>=<\"'"))
        ends[static_cast<unsigned char>(c)] = true;
    return ends;
}();

bool EndsName(char16_t c)
{
    // The bound check comes first so the table is indexed only below 128; any non-ASCII unit
    // continues a name.
    return c < 128 && kEndsName[c];
}

bool StartsWith(TextView text, size_t at, TextView prefix, bool ignoreAsciiCase)
{
    return at <= text.size() && text.size() - at >= prefix.size()
        && SameXmlName(text.substr(at, prefix.size()), prefix, ignoreAsciiCase);
}

size_t SkipSpace(TextView text, size_t i)
{
    while (i < text.size() && IsXmlSpace(text[i]))
        ++i;
    return i;
}

// Finds `needle` ignoring ASCII case.
size_t FindIgnoringCase(TextView text, TextView needle, size_t from)
{
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        if (SameXmlName(text.substr(i, needle.size()), needle, true))
            return i;
    }
    return TextView::npos;
}

TextView AttributeValue(TextView tag, TextView name)
{
    const auto span = FindXmlAttribute(tag, name, true);
    return span ? tag.substr(span->valueStart, span->valueLength) : TextView();
}

Text CharsetOfContentType(TextView content)
{
    // Example: for text/html; charset=windows-1252 the name is found at 11 and the value starts 8
    // later, past the 8 characters of charset=. The value then runs up to ';', a quote or white
    // space.
    const size_t at = FindIgnoringCase(content, u"charset=", 0);
    if (at == TextView::npos)
        return {};
    size_t i = SkipSpace(content, at + 8);
    const size_t begin = i;
    while (i < content.size() && content[i] != u';' && content[i] != u'"' && content[i] != u'\''
           && !IsXmlSpace(content[i]))
        ++i;
    return Text(content.substr(begin, i - begin));
}

// The markup item that starts at text[at] == '<' ends after this offset, or
// npos when it runs past the examined beginning.
size_t EndOfMarkup(TextView text, size_t at)
{
    if (StartsWith(text, at, u"<!--", false)) {
        const size_t end = text.find(u"-->", at + 4);
        return end == TextView::npos ? end : end + 3;
    }
    const size_t end = text.find(u'>', at);
    return end == TextView::npos ? end : end + 1;
}

Text HtmlDeclaredCharset(TextView head)
{
    bool inHtml = false;
    // The first element must be html. The scan gives up at </head>, at an item cut off by the end
    // of head, or at the first meta whose http-equiv is Content-Type. Declarations, comments and
    // processing instructions are passed over.
    for (size_t at = head.find(u'<'); at != TextView::npos; at = head.find(u'<', at)) {
        const size_t end = EndOfMarkup(head, at);
        if (end == TextView::npos)
            return {};
        const TextView tag = head.substr(at, end - at);
        at = end;
        if (tag.size() < 2 || tag[1] == u'!' || tag[1] == u'?')
            continue;
        if (tag[1] == u'/') {
            if (inHtml && SameXmlName(tag.substr(2, XmlNameLength(tag, 2)), u"head", true))
                return {};
            continue;
        }
        const TextView name = tag.substr(1, XmlNameLength(tag, 1));
        if (!inHtml) {
            if (!SameXmlName(name, u"html", true))
                return {};
            inHtml = true;
        } else if (SameXmlName(name, u"meta", true)
                   && SameXmlName(AttributeValue(tag, u"http-equiv"), u"Content-Type", true)) {
            return CharsetOfContentType(AttributeValue(tag, u"content"));
        }
    }
    return {};
}

} // namespace

bool SameAsciiNameIgnoringCase(std::string_view ascii, TextView name)
{
    if (ascii.size() != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // Letters A–Z are folded on both sides; any other unit, including bytes at or above 0x80
        // widened as they stand, must match exactly.
        char16_t a = static_cast<unsigned char>(ascii[i]);
        char16_t b = name[i];
        if (a >= u'A' && a <= u'Z')
            a = static_cast<char16_t>(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = static_cast<char16_t>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

size_t XmlNameLength(TextView text, size_t at)
{
    size_t i = at;
    // Stops at the first delimiter or the end, so the length is 0 when text[at] already ends a
    // name or at lies past the end.
    while (i < text.size() && !EndsName(text[i]))
        ++i;
    return i - at;
}

namespace {

// Calls visit(span) for each attribute of the start tag in order until it
// returns true. Quotes pair exactly as the parser pairs them.
template <typename Visit>
void ScanXmlAttributes(TextView tag, Visit visit)
{
    // Example: <a x="1" y=2 z> yields three spans. x has name 3, value 6 length 1 and quoted 5
    // length 3. y has value and quoted part both 11 length 1. z has no value and an empty quoted
    // span at 14.
    size_t i = 1 + XmlNameLength(tag, 1);
    const size_t n = tag.size();
    while (true) {
        i = SkipSpace(tag, i);
        if (i >= n || tag[i] == u'>')
            return;
        if (tag[i] == u'"' || tag[i] == u'\'') {
            // A stray quoted run: skipped whole.
            const size_t close = tag.find(tag[i], i + 1);
            if (close == TextView::npos)
                return;
            i = close + 1;
            continue;
        }
        if (tag[i] == u'/' || tag[i] == u'?' || tag[i] == u'=') {
            ++i;  // stray character between attributes
            continue;
        }
        // Offsets fit the span's 32 bits: a start tag is shorter than 4 Mi.
        const auto at = [](size_t offset) { return static_cast<uint32_t>(offset); };
        XmlAttributeSpan span;
        span.nameStart = at(i);
        i += XmlNameLength(tag, i);
        // A character that ends names but is handled nowhere above, such as '<', is taken as a
        // one-character name so the scan always advances.
        if (i == span.nameStart)
            ++i;
        span.nameLength = at(i - span.nameStart);
        span.valueStart = span.quotedStart = at(i);
        i = SkipSpace(tag, i);
        if (i < n && tag[i] == u'=') {
            span.hasValue = true;
            i = SkipSpace(tag, i + 1);
            span.quotedStart = at(i);
            if (i < n && (tag[i] == u'"' || tag[i] == u'\'')) {
                const size_t close = tag.find(tag[i], i + 1);
                // An unclosed quote ends the scan: neither this attribute nor any later one is
                // visited.
                if (close == TextView::npos)
                    return;
                span.valueStart = at(i + 1);
                span.valueLength = at(close - span.valueStart);
                i = close + 1;
            } else {
                // An unquoted value ends where a quote would begin a quoted run.
                while (i < n && !IsXmlSpace(tag[i]) && tag[i] != u'>' && tag[i] != u'"' && tag[i] != u'\''
                       && !((tag[i] == u'/' || tag[i] == u'?') && i + 1 < n && tag[i + 1] == u'>'))
                    ++i;
                span.valueStart = span.quotedStart;
                span.valueLength = at(i - span.valueStart);
            }
            span.quotedLength = at(i - span.quotedStart);
        }
        if (visit(span))
            return;
    }
}

} // namespace

std::optional<XmlAttributeSpan> FindXmlAttribute(TextView tag, TextView name, bool ignoreAsciiCase)
{
    std::optional<XmlAttributeSpan> found;
    ScanXmlAttributes(tag, [&](const XmlAttributeSpan& span) {
        if (span.nameLength == name.size()
            && SameXmlName(tag.substr(span.nameStart, span.nameLength), name, ignoreAsciiCase))
            found = span;
        return found.has_value();
    });
    return found;
}

void ListXmlAttributes(TextView tag, std::vector<XmlAttributeSpan>& spans)
{
    spans.clear();
    ScanXmlAttributes(tag, [&](const XmlAttributeSpan& span) {
        spans.push_back(span);
        return false;
    });
}

Text FindDeclaredEncoding(TextView head)
{
    // The character after <?xml must be space, '?' or the end, so a processing instruction such as
    // <?xml-stylesheet is not read as the declaration.
    if (StartsWith(head, 0, u"<?xml", false)
        && (head.size() == 5 || IsXmlSpace(head[5]) || head[5] == u'?')) {
        const size_t end = head.find(u"?>");
        // The search is limited to the declaration, up to ?> or the whole head when that is
        // missing, and the attribute name is matched case-sensitively.
        const TextView declaration = head.substr(0, end == TextView::npos ? head.size() : end + 2);
        const auto span = FindXmlAttribute(declaration, u"encoding", false);
        return span ? Text(declaration.substr(span->valueStart, span->valueLength)) : Text();
    }
    return HtmlDeclaredCharset(head);
}
