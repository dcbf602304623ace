#pragma once

#include "base/Text.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

// One argument of FormatText. Integers, floating-point values and texts
// (UTF-16, or UTF-8 for narrow strings) are accepted; the conversion in the
// format decides how the value is shown.
class FormatArg {
public:
    template <typename T>
        requires std::is_integral_v<T>
    FormatArg(T v) // NOLINT: implicit by design, like a printf argument
    {
        if constexpr (std::is_signed_v<T>)
            value_ = static_cast<int64_t>(v);
        else
            value_ = static_cast<uint64_t>(v);
    }
    FormatArg(double v) : value_(v) {}
    FormatArg(TextView v) : value_(Text(v)) {}
    FormatArg(const Text& v) : value_(v) {}
    FormatArg(const char16_t* v) : value_(v ? Text(v) : Text()) {}
    FormatArg(std::string_view utf8) : value_(Utf8ToText(utf8)) {}
    FormatArg(const std::string& utf8) : value_(Utf8ToText(utf8)) {}
    FormatArg(const char* utf8) : value_(utf8 ? Utf8ToText(utf8) : Text()) {}

    int64_t AsSigned() const;
    uint64_t AsUnsigned() const;
    double AsDouble() const;
    Text AsText() const;

private:
    std::variant<int64_t, uint64_t, double, Text> value_;
};

// printf-style formatting into a UTF-16 text: %d %i %u %x %X %o %c %s %S %f %e %g
// %%, with flags (- + space 0 #), width and precision (digits or *) and the
// length modifiers h l ll I64 z j (accepted and ignored: every argument carries
// its own type). A conversion without an argument prints nothing; an unknown
// conversion is copied as it stands.
Text FormatTextArgs(TextView format, std::span<const FormatArg> args);

template <typename... Args>
Text FormatText(TextView format, const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatTextArgs(format, list);
}
