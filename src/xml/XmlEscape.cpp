/*
 * Converts attribute values to and from their escaped form in the text. EscapeXmlValue writes each
 * markup character as an entity. UnescapeXmlValue finds each '&', lets ReadReference decode a
 * numeric or named reference, and copies everything between unchanged.
 */
#include "xml/XmlEscape.h"

#include "xml/XmlEntities.h"
#include "xml/XmlTextCodec.h"

namespace {

int DigitValue(char16_t c, bool hex)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (hex && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    // -1 ends the run of digits in ReadReference.
    return -1;
}

bool IsValidCharacter(char32_t cp)
{
    return cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Reads the reference that begins at value[at] == '&'. Returns the number of
// characters it spans (0 when it is no recognised reference).
size_t ReadReference(TextView value, size_t at, char32_t& cp)
{
    size_t i = at + 1;
    if (i < value.size() && value[i] == u'#') {
        ++i;
        const bool hex = i < value.size() && (value[i] == u'x' || value[i] == u'X');
        if (hex)
            ++i;
        const size_t digitsAt = i;
        char32_t v = 0;
        for (int d; i < value.size() && (d = DigitValue(value[i], hex)) >= 0; ++i) {
            v = v * (hex ? 16 : 10) + static_cast<char32_t>(d);
            // Stopping once past U+10FFFF keeps a long digit run from overflowing; "&#x110000;" is
            // no reference.
            if (v > 0x10FFFF)
                return 0;
        }
        // At least one digit and a closing ';' are needed: "&#65;" spans 5, while "&#;" and "&#65"
        // span 0.
        if (i == digitsAt || i >= value.size() || value[i] != u';' || !IsValidCharacter(v))
            return 0;
        cp = v;
        return i + 1 - at;
    }
    const size_t nameAt = i;
    // Bounding the scan keeps an '&' in plain text from running on to a distant ';'.
    while (i < value.size() && i - nameAt <= kMaxEntityNameLength && value[i] != u';')
        ++i;
    if (i >= value.size() || value[i] != u';')
        return 0;
    cp = FindHtmlEntity(value.substr(nameAt, i - nameAt));
    return cp ? i + 1 - at : 0;
}

} // namespace

Text EscapeXmlValue(TextView value)
{
    Text out;
    out.reserve(value.size());
    for (char16_t c : value) {
        switch (c) {
        case u'<': out += u"&lt;"; break;
        case u'&': out += u"&amp;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\'': out += u"&apos;"; break;
        case u'"': out += u"&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

Text UnescapeXmlValue(TextView value)
{
    size_t amp = value.find(u'&');
    if (amp == TextView::npos)
        return Text(value);
    Text out(value.substr(0, amp));
    while (amp != TextView::npos) {
        char32_t cp = 0;
        const size_t span = ReadReference(value, amp, cp);
        size_t next;
        if (span) {
            AppendCodePoint(out, cp);
            next = amp + span;
        } else {
            // An unrecognised '&' is kept and scanning resumes right after it, so "a&lt;b&x"
            // becomes "a<b&x".
            out.push_back(u'&');
            next = amp + 1;
        }
        amp = value.find(u'&', next);
        // The run up to the next '&', or to the end, is copied as it stands.
        out += value.substr(next, amp == TextView::npos ? TextView::npos : amp - next);
    }
    return out;
}
