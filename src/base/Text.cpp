/*
 * Converts between UTF-8 and the program's UTF-16 Text, widens ASCII, and compares ignoring ASCII
 * case. Utf8ToText decodes with an eight-byte ASCII fast path and replaces each malformed sequence
 * with U+FFFD. TextToUtf8 joins surrogate pairs and hands each code point to AppendUtf8, which
 * writes one to four bytes.
 */
#include "base/Text.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to U+10FFFF that is not a surrogate; TextToUtf8 passes only such values.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

Text Utf8ToText(std::string_view in)
{
    // No byte gives more than one UTF-16 unit (a four-byte sequence gives
    // two), so the text is written into room of the input's length and cut to
    // size: whole files go through here, and a run of ASCII is copied unit by
    // unit without growing the string.
    Text out(in.size(), u'\0');
    char16_t* o = out.data();
    const auto put = [&o](char32_t cp) {
        if (cp < 0x10000) {
            *o++ = static_cast<char16_t>(cp);
        } else {
            // U+1F600 becomes 0xF600 here, which gives the pair D83D DE00.
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    };
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        // Eight ASCII bytes at a time: markup is mostly ASCII.
        while (n - i >= 8) {
            uint64_t word;
            std::memcpy(&word, in.data() + i, 8);
            // A byte of the word has its top bit set, so the per-byte path takes over at this
            // position.
            if (word & 0x8080808080808080u)
                break;
            for (size_t k = 0; k < 8; ++k)
                o[k] = static_cast<unsigned char>(in[i + k]);
            o += 8;
            i += 8;
        }
        if (i == n)
            break;
        const auto b0 = static_cast<unsigned char>(in[i]);
        if (b0 < 0x80) {
            *o++ = b0;
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1; cp = b0 & 0x1F; min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2; cp = b0 & 0x0F; min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3; cp = b0 & 0x07; min = 0x10000;
        } else {
            put(kReplacement);
            ++i;
            continue;
        }
        // A sequence cut short by a byte that is not a continuation yields one
        // replacement and resumes at that byte.
        size_t j = i + 1;
        int got = 0;
        while (got < extra && j < n && (static_cast<unsigned char>(in[j]) & 0xC0) == 0x80) {
            cp = (cp << 6) | (static_cast<unsigned char>(in[j]) & 0x3F);
            ++j;
            ++got;
        }
        // E2 82 41 stops at 41 after one of two continuations and gives U+FFFD and then 'A'; F4 90
        // 80 80 decodes to 0x110000 and gives a single U+FFFD for all four bytes.
        if (got < extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            put(kReplacement);
        else
            put(cp);
        i = j;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string TextToUtf8(TextView in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
                // D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
                ++i;
            } else {
                // A high surrogate with no low one after it, like a lone low one, becomes one
                // U+FFFD.
                cp = kReplacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

Text AsciiToText(std::string_view ascii)
{
    Text out;
    out.reserve(ascii.size());
    // Each byte is widened as unsigned, so a byte of 0x80 or above becomes U+0080 to U+00FF and
    // never a negative value.
    for (char c : ascii)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

bool EqualsIgnoreAsciiCase(TextView a, TextView b)
{
    if (a.size() != b.size())
        return false;
    // 32 is the distance from 'A' to 'a'; units outside A to Z compare as they are.
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}
