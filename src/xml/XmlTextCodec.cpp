/*
 * Converts between bytes and UTF-16 text. UTF-16 and UTF-32 in either byte order are coded here,
 * UTF-8 goes through the base text helpers, and every other code page uses an iconv converter
 * named by the charset table. ResolveCodePage turns a declared encoding name into a code page.
 * DecodeBytes and EncodeText fall back once to a second code page when the first has no converter
 * name. A trailing partial unit is reported through the truncated flag.
 */
#include "xml/XmlTextCodec.h"

#include "xml/IconvConverter.h"
#include "xml/XmlCharsets.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool StartsWithIgnoringCase(TextView text, TextView prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

Text DecodeUtf16(std::string_view bytes, bool bigEndian, bool& truncated)
{
    // Example: 5 bytes give 2 units from the first 4, and the odd last byte becomes U+FFFD with
    // truncated set; units, surrogates included, are copied unchecked.
    Text out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    truncated = bytes.size() % 2 != 0;
    if (truncated)
        out.push_back(kReplacement);
    return out;
}

Text DecodeUtf32(std::string_view bytes, bool bigEndian, bool& truncated)
{
    Text out;
    out.reserve(bytes.size() / 4);
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t cp = 0;
        for (size_t k = 0; k < 4; ++k) {
            const uint32_t b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : 3 - k)]);
            cp = (cp << 8) | b;
        }
        AppendCodePoint(out, cp);
    }
    truncated = bytes.size() % 4 != 0;
    if (truncated)
        out.push_back(kReplacement);
    return out;
}

// Walks the text as code points, lone surrogates read as U+FFFD.
template <typename Sink>
void ForEachCodePoint(TextView text, Sink sink)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            sink(0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            sink(kReplacement);
        } else {
            sink(c);
        }
    }
}

void AppendUnit(std::string& out, uint32_t value, size_t size, bool bigEndian)
{
    for (size_t k = 0; k < size; ++k) {
        // Big-endian writes the high byte first: 0x0041 in 2 bytes gives 00 41, little-endian
        // gives 41 00.
        const size_t shift = 8 * (bigEndian ? size - 1 - k : k);
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

std::string EncodeUtf16(TextView text, bool bigEndian)
{
    std::string out;
    out.reserve(text.size() * 2);
    // Units go out as they are, so a lone surrogate is kept, unlike the UTF-32 path, which writes
    // it as U+FFFD.
    for (char16_t c : text)
        AppendUnit(out, c, 2, bigEndian);
    return out;
}

std::string EncodeUtf32(TextView text, bool bigEndian)
{
    std::string out;
    out.reserve(text.size() * 4);
    ForEachCodePoint(text, [&](uint32_t cp) { AppendUnit(out, cp, 4, bigEndian); });
    return out;
}

} // namespace

void AppendCodePoint(Text& out, uint32_t cp)
{
    // Example: 0x1F600 less 0x10000 is 0xF600; its top 10 bits 0x3D give D83D and its low 10 bits
    // 0x200 give DE00.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out.push_back(kReplacement);
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

uint32_t ResolveCodePage(TextView encoding, uint32_t ansiCodePage)
{
    // UTF-32 is settled before the charset table: a name ending in BE, such as UTF-32BE, gives
    // big-endian, and any other, plain UTF-32 included, gives little-endian.
    if (StartsWithIgnoringCase(encoding, u"UTF-32")) {
        const bool big = encoding.size() >= 2 && EqualsIgnoreAsciiCase(encoding.substr(encoding.size() - 2), u"BE");
        return big ? codepage::kUtf32Be : codepage::kUtf32Le;
    }
    const uint32_t codePage = CodePageOfCharset(encoding);
    // A result of 0 is taken as no match, and the ANSI code page is used instead.
    return codePage ? codePage : ansiCodePage;
}

size_t UnitSizeOfCodePage(uint32_t codePage)
{
    switch (codePage) {
    case codepage::kUtf16Le:
    case codepage::kUtf16Be:
        return 2;
    case codepage::kUtf32Le:
    case codepage::kUtf32Be:
        return 4;
    default:
        return 1;
    }
}

bool IsUtf8(std::string_view bytes)
{
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        // The narrowed second-byte ranges reject overlong forms, UTF-16 surrogates and values
        // above U+10FFFF. Lead bytes C0, C1, F5–FF and lone continuation bytes fail outright, e.g.
        // E0 80 80 fails on its second byte.
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            if (b0 == 0xE0) lo = 0xA0;   // overlong
            if (b0 == 0xED) hi = 0x9F;   // surrogates
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            if (b0 == 0xF0) lo = 0x90;   // overlong
            if (b0 == 0xF4) hi = 0x8F;   // above U+10FFFF
        } else {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            // A sequence cut off by the end counts as valid, so a prefix of a longer UTF-8 text
            // still passes.
            if (i + k >= n)
                return true;  // cut off at the end of the data
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

Text DecodeBytes(std::string_view bytes, uint32_t codePage, uint32_t fallbackCodePage, bool& truncated)
{
    truncated = false;
    switch (codePage) {
    case codepage::kUtf16Le:
    case codepage::kUtf16Be:
        return DecodeUtf16(bytes, codePage == codepage::kUtf16Be, truncated);
    case codepage::kUtf32Le:
    case codepage::kUtf32Be:
        return DecodeUtf32(bytes, codePage == codepage::kUtf32Be, truncated);
    case codepage::kUtf8:
        return Utf8ToText(bytes);
    default:
        break;
    }
    const char* charset = IconvNameOfCodePage(codePage);
    // With no converter name the bytes are decoded once more with the fallback; when the fallback
    // itself has none, CP1252 is used, which also ends the recursion.
    if (!charset && codePage != fallbackCodePage)
        return DecodeBytes(bytes, fallbackCodePage, fallbackCodePage, truncated);
    IconvConverter converter(charset ? charset : "CP1252", IconvConverter::Direction::ToText);
    return converter.ToText(bytes, truncated);
}

std::string EncodeText(TextView text, uint32_t codePage, uint32_t fallbackCodePage, bool& lossy)
{
    lossy = false;
    switch (codePage) {
    case codepage::kUtf16Le:
    case codepage::kUtf16Be:
        return EncodeUtf16(text, codePage == codepage::kUtf16Be);
    case codepage::kUtf32Le:
    case codepage::kUtf32Be:
        return EncodeUtf32(text, codePage == codepage::kUtf32Be);
    case codepage::kUtf8:
        return TextToUtf8(text);
    default:
        break;
    }
    const char* charset = IconvNameOfCodePage(codePage);
    if (!charset && codePage != fallbackCodePage)
        return EncodeText(text, fallbackCodePage, fallbackCodePage, lossy);
    IconvConverter converter(charset ? charset : "CP1252", IconvConverter::Direction::FromText);
    return converter.FromText(text, lossy);
}
