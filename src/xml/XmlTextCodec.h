#pragma once

#include "base/Text.h"

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between the bytes of a file and the UTF-16 text in memory,
// by code page (see XmlCharsets.h).

// Appends a code point as UTF-16; surrogates and values above U+10FFFF
// become U+FFFD.
void AppendCodePoint(Text& out, uint32_t codePoint);

// The code page of an encoding name: a name beginning with "UTF-32" is
// UTF-32 (big-endian when it ends in "BE"); registered names come from the
// character-set table; anything else is the ANSI code page given.
uint32_t ResolveCodePage(TextView encoding, uint32_t ansiCodePage);

// Bytes per character unit of a code page: 2 for UTF-16, 4 for UTF-32, else 1.
size_t UnitSizeOfCodePage(uint32_t codePage);

// Whether `bytes` are valid UTF-8, allowing only a sequence cut off at the end.
bool IsUtf8(std::string_view bytes);

// Decodes bytes of the code page. Invalid input becomes U+FFFD; a sequence
// cut off at the end of the data sets `truncated`. A code page that cannot be
// converted at all is decoded with `fallbackCodePage`.
Text DecodeBytes(std::string_view bytes, uint32_t codePage, uint32_t fallbackCodePage, bool& truncated);

// Encodes text in the code page. Characters the code page cannot represent
// become '?' and set `lossy`; lone surrogates become U+FFFD in the Unicode
// forms.
std::string EncodeText(TextView text, uint32_t codePage, uint32_t fallbackCodePage, bool& lossy);
