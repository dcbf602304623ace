#pragma once

#include "base/Text.h"

#include <cstdint>
#include <vector>

// The X keysyms that type a text character by character: printable Latin-1 as
// itself, every other character as 0x01000000 + its code point, a line break
// ("\n", "\r" or "\r\n") as Return and a tab as Tab. Other control characters
// and unpaired surrogates have no key and are left out.
std::vector<uint32_t> KeysymsOfText(TextView text);

inline constexpr uint32_t kKeysymReturn = 0xff0d;
inline constexpr uint32_t kKeysymTab = 0xff09;
