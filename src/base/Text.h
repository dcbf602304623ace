#pragma once

#include <string>
#include <string_view>

// Texts are UTF-16 in memory throughout the program; UTF-8 appears only at the
// edges (SQLite, files written by the program, the C library).
using Text = std::u16string;
using TextView = std::u16string_view;

// Converts UTF-8 to UTF-16. Malformed sequences (stray continuation bytes,
// overlong forms, surrogates, values above U+10FFFF, truncated sequences) each
// become U+FFFD; the conversion never fails.
Text Utf8ToText(std::string_view utf8);

// Converts UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string TextToUtf8(TextView text);

// Widens plain ASCII (byte for byte); for literals and numbers only.
Text AsciiToText(std::string_view ascii);

// Compares ignoring case in the ASCII range only, as the program's file and
// element names need.
bool EqualsIgnoreAsciiCase(TextView a, TextView b);
