#pragma once

#include "base/Text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Character-level rules of the markup shared by the parser, the attribute
// operations and the encoding detection.

inline bool IsXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Whether `c` may begin a tag name: letters, '_', ':' and anything outside ASCII.
inline bool IsXmlNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':'
        || c >= 0x80;
}

// Length of the name that begins at text[at]; names end at white space and
// at the characters that delimit tags and attributes.
size_t XmlNameLength(TextView text, size_t at);

// Name comparison: exact, or ignoring case for ASCII letters.
inline bool SameXmlName(TextView a, TextView b, bool ignoreAsciiCase)
{
    return ignoreAsciiCase ? EqualsIgnoreAsciiCase(a, b) : a == b;
}

// Compares a name from one of the program's ASCII tables with a text,
// ignoring case for ASCII letters.
bool SameAsciiNameIgnoringCase(std::string_view ascii, TextView name);

// Where one attribute sits in a start tag: the value between the quotes, and
// the whole value with its quotes (the part a new value replaces). An
// attribute written without "=value" has no value; its quoted part is the
// empty span right after its name.
// Offsets count from the '<'; a start tag is shorter than 4 Mi characters.
struct XmlAttributeSpan {
    uint32_t nameStart = 0;
    uint32_t nameLength = 0;
    uint32_t valueStart = 0;
    uint32_t valueLength = 0;
    uint32_t quotedStart = 0;
    uint32_t quotedLength = 0;
    bool hasValue = false;
};

// Finds the attribute `name` in `tag`, a whole start tag from its '<'.
// Values may be quoted with " or ' or not quoted at all.
std::optional<XmlAttributeSpan> FindXmlAttribute(TextView tag, TextView name, bool ignoreAsciiCase);

// Every attribute of `tag` in order, as FindXmlAttribute sees them.
void ListXmlAttributes(TextView tag, std::vector<XmlAttributeSpan>& spans);

// The encoding that the beginning of a document declares: the encoding of an
// <?xml ...?> declaration at offset 0, or the charset of an HTML meta
// Content-Type found before the end of head. Empty when none is declared.
Text FindDeclaredEncoding(TextView head);
