/*
 * Holds each printf-style argument as a signed, unsigned, floating or text value and expands a
 * UTF-16 format against a list of them. FormatTextArgs walks the format once, parsing flags,
 * width, precision and length modifiers into a Spec, then takes the next argument in order.
 * Numeric conversions are rebuilt as a narrow format and sent through snprintf by FormatNumber,
 * while %c and %s are padded here by Pad. The As accessors convert whichever alternative is held
 * into what the conversion needs.
 */
#include "base/Format.h"

#include <cstdio>

// An unsigned value above INT64_MAX wraps to a negative one, a double is truncated toward zero,
// and a text gives 0.
int64_t FormatArg::AsSigned() const
{
    if (auto p = std::get_if<int64_t>(&value_))
        return *p;
    if (auto p = std::get_if<uint64_t>(&value_))
        return static_cast<int64_t>(*p);
    if (auto p = std::get_if<double>(&value_))
        return static_cast<int64_t>(*p);
    return 0;
}

// Goes through the signed value, so a stored -1 becomes 0xFFFFFFFFFFFFFFFF and %x prints sixteen
// f's.
uint64_t FormatArg::AsUnsigned() const
{
    return static_cast<uint64_t>(AsSigned());
}

double FormatArg::AsDouble() const
{
    if (auto p = std::get_if<double>(&value_))
        return *p;
    if (auto p = std::get_if<uint64_t>(&value_))
        return static_cast<double>(*p);
    if (auto p = std::get_if<int64_t>(&value_))
        return static_cast<double>(*p);
    return 0.0;
}

// Numbers become their decimal text; a double goes through std::to_string and so shows six
// decimals.
Text FormatArg::AsText() const
{
    if (auto p = std::get_if<Text>(&value_))
        return *p;
    if (auto p = std::get_if<uint64_t>(&value_))
        return AsciiToText(std::to_string(*p));
    if (auto p = std::get_if<double>(&value_))
        return AsciiToText(std::to_string(*p));
    // Only the int64_t alternative is left once the other three are handled.
    return AsciiToText(std::to_string(std::get<int64_t>(value_)));
}

namespace {

// The parsed part of one conversion between '%' and its letter; -1 in width or precision means
// none was given.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    bool leftAlign = false;
};

// Formats one numeric conversion through the C library, with the argument
// widened to the type the conversion expects.
template <typename T>
Text FormatNumber(const Spec& spec, const char* conv, T value)
{
    std::string f = "%";
    f += spec.flags;
    if (spec.width >= 0)
        f += std::to_string(spec.width);
    if (spec.precision >= 0) {
        f += '.';
        f += std::to_string(spec.precision);
    }
    f += conv;
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, f.c_str(), value);
    if (n < 0)
        return Text();
    if (static_cast<size_t>(n) < sizeof buffer)
        return AsciiToText(std::string_view(buffer, n));
    // snprintf returned the full length it needed, so a result of 512 characters or more, possible
    // with widths up to kMaxField, is formatted again into a buffer of exactly that length plus
    // the terminator.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), f.c_str(), value);
    big.resize(n);
    return AsciiToText(big);
}

Text Pad(Text body, const Spec& spec)
{
    // Spaces go on the right for '-' and on the left otherwise: width 5 and "ab" give "   ab".
    if (spec.width > 0 && body.size() < static_cast<size_t>(spec.width)) {
        const Text fill(spec.width - body.size(), u' ');
        body = spec.leftAlign ? body + fill : fill + body;
    }
    return body;
}

// Caps width and precision so that a hostile format cannot request gigabytes.
constexpr int kMaxField = 4096;

} // namespace

Text FormatTextArgs(TextView format, std::span<const FormatArg> args)
{
    Text out;
    // Room for the format plus about 16 units per argument; this only saves regrowth.
    out.reserve(format.size() + 16 * args.size());
    size_t next = 0;
    // Arguments are consumed strictly in order, by '*' fields as well as by conversions; once they
    // run out, take returns null.
    auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };

    size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i];
        if (c != u'%') {
            out.push_back(c);
            ++i;
            continue;
        }
        const size_t start = i++;
        // "%%" gives one '%' and uses no argument.
        if (i < format.size() && format[i] == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        Spec spec;
        while (i < format.size() && (format[i] == u'-' || format[i] == u'+' || format[i] == u' '
                                     || format[i] == u'0' || format[i] == u'#')) {
            if (format[i] == u'-')
                spec.leftAlign = true;
            // Flags are kept as narrow characters so they can be replayed into the snprintf
            // format.
            spec.flags.push_back(static_cast<char>(format[i]));
            ++i;
        }
        auto readNumber = [&](int& target) {
            if (i < format.size() && format[i] == u'*') {
                const FormatArg* a = take();
                target = a ? static_cast<int>(a->AsSigned()) : 0;
                // A negative '*' width means left alignment with its absolute width, as in printf;
                // a negative '*' precision stays negative and later counts as no precision.
                if (target < 0 && &target == &spec.width) {
                    spec.leftAlign = true;
                    spec.flags.push_back('-');
                    target = -target;
                }
                ++i;
                return;
            }
            if (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                int v = 0;
                while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                    // Literal digits saturate at kMaxField while they are read, so "%99999999999d"
                    // cannot overflow v.
                    v = std::min(kMaxField, v * 10 + (format[i] - u'0'));
                    ++i;
                }
                target = v;
            }
        };
        readNumber(spec.width);
        if (i < format.size() && format[i] == u'.') {
            ++i;
            // A '.' with no digits after it, as in "%.f", means precision 0.
            spec.precision = 0;
            readNumber(spec.precision);
        }
        // A '*' value is capped here, since readNumber caps only literal digits.
        spec.width = std::min(spec.width, kMaxField);
        spec.precision = std::min(spec.precision, kMaxField);
        // Length modifiers are skipped in any number and order; I64 and I32 are consumed as three
        // units each.
        while (i < format.size()) {
            const char16_t m = format[i];
            if (m == u'h' || m == u'l' || m == u'z' || m == u'j' || m == u't' || m == u'L') {
                ++i;
            } else if (m == u'I' && format.substr(i, 3) == u"I64") {
                i += 3;
            } else if (m == u'I' && format.substr(i, 3) == u"I32") {
                i += 3;
            } else {
                break;
            }
        }
        // A format that ends inside a conversion keeps that tail as literal text.
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        const char16_t conv = format[i++];
        const FormatArg* arg = nullptr;
        switch (conv) {
        case u'd':
        case u'i':
            if ((arg = take()))
                out += FormatNumber(spec, "lld", static_cast<long long>(arg->AsSigned()));
            break;
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            // The letter is sent with ll so that the unsigned long long argument matches the
            // conversion.
            const char convs[] = {'l', 'l', static_cast<char>(conv), '\0'};
            if ((arg = take()))
                out += FormatNumber(spec, convs, static_cast<unsigned long long>(arg->AsUnsigned()));
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G': {
            const char convs[] = {static_cast<char>(conv), '\0'};
            if ((arg = take()))
                out += FormatNumber(spec, convs, arg->AsDouble());
            break;
        }
        case u'c':
            if ((arg = take())) {
                Text one;
                // Only the low 16 bits of the value become the character; 0 gives an empty body
                // that is still padded.
                const uint64_t v = arg->AsUnsigned();
                if (v != 0)
                    one.push_back(static_cast<char16_t>(v));
                out += Pad(one, spec);
            }
            break;
        case u's':
        case u'S':
            if ((arg = take())) {
                Text s = arg->AsText();
                // Precision cuts the text to that many UTF-16 units before padding.
                if (spec.precision >= 0 && s.size() > static_cast<size_t>(spec.precision))
                    s.resize(spec.precision);
                out += Pad(std::move(s), spec);
            }
            break;
        default:
            // An unknown letter is copied from its '%' on, so "%5q" stays "%5q", and no argument
            // is taken for it.
            out.append(format.substr(start, i - start));
            break;
        }
    }
    return out;
}
