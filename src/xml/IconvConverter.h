#pragma once

#include "base/Text.h"

#include <iconv.h>

#include <string>
#include <string_view>

// Owns one iconv conversion descriptor between UTF-16 (the text in memory)
// and a named character set.
class IconvConverter {
public:
    enum class Direction { ToText, FromText };

    IconvConverter(const char* charset, Direction direction);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Bytes to text. An invalid sequence becomes U+FFFD; a sequence cut off
    // at the end of the data becomes U+FFFD and sets `truncated`.
    Text ToText(std::string_view bytes, bool& truncated);

    // Text to bytes. A character the character set cannot represent becomes
    // '?' and sets `lossy`.
    std::string FromText(TextView text, bool& lossy);

private:
    iconv_t cd_;
};
