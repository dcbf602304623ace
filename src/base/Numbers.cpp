/*
 * Parses decimal and hexadecimal texts the way the C runtime's wide conversions do. ParseMagnitude
 * skips white space, reads a sign and then digits, and reports overflow by returning one more than
 * the caller's limit; DecimalToInt and HexToUInt turn that into saturated results.
 */
#include "base/Numbers.h"

#include <limits>

namespace {

bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

int DigitValue(char16_t c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'z')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'Z')
        v = c - u'A' + 10;
    // Letters count as 10 to 35, so a digit too large for the base, such as 'a' in base 10, ends
    // the number.
    return v < base ? v : -1;
}

// Reads sign and magnitude; the magnitude saturates at `limit`.
uint64_t ParseMagnitude(TextView text, int base, bool& negative, uint64_t limit)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The 0x prefix is skipped only when a hex digit follows it, so "0x" reads the 0 and stops at
    // the x.
    if (base == 16 && i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')
        && i + 2 < text.size() && DigitValue(text[i + 2], 16) >= 0)
        i += 2;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i], base);
        if (d < 0)
            break;
        // Once value passes limit it stops growing; with a limit of at most 2^32 the product
        // cannot overflow 64 bits.
        if (value <= limit)
            value = value * base + d;
    }
    return value > limit ? limit + 1 : value;
}

} // namespace

int32_t DecimalToInt(TextView text)
{
    bool negative = false;
    constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
    // A limit of 2^31 lets "-2147483648" read exactly and give INT32_MIN.
    const uint64_t magnitude = ParseMagnitude(text, 10, negative, kMax + 1);
    if (negative)
        return magnitude > kMax ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(magnitude);
    return magnitude > kMax ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

uint32_t HexToUInt(TextView text)
{
    bool negative = false;
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    const uint64_t magnitude = ParseMagnitude(text, 16, negative, kMax);
    if (magnitude > kMax)
        return std::numeric_limits<uint32_t>::max();
    const auto value = static_cast<uint32_t>(magnitude);
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

Text IntToText(int64_t value)
{
    return AsciiToText(std::to_string(value));
}
