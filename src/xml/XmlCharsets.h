#pragma once

#include "base/Text.h"

#include <cstdint>

// Character sets are identified by Windows code page numbers, the numbering
// in which stored files have always named them.
namespace codepage {
constexpr uint32_t kUtf16Le = 1200;
constexpr uint32_t kUtf16Be = 1201;
constexpr uint32_t kUtf32Le = 12000;
constexpr uint32_t kUtf32Be = 12001;
constexpr uint32_t kUtf8 = 65001;
}

// The code page of a registered character-set name or alias, compared
// without regard to ASCII case ("utf-8", "Shift_JIS", "latin1", "GBK",
// "windows-1252", ...). Returns 0 for an unknown name.
uint32_t CodePageOfCharset(TextView name);

// The iconv name of a code page that iconv converts, or nullptr. UTF-16 and
// UTF-32 are converted without iconv.
const char* IconvNameOfCodePage(uint32_t codePage);
