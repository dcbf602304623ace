#pragma once

#include "base/Text.h"

#include <array>
#include <cstdint>
#include <span>

// "<base> <n>" with the smallest n from 1 that no given name equals exactly;
// when 1 to 1000 are all taken, the name with 1000.
Text MakeUniqueName(TextView base, std::span<const Text> taken);

// Words a profile name may not contain, matched as substrings of the
// lower-cased name: Latin abbreviations in lower case and one- or
// two-character Chinese words.
inline constexpr std::array<TextView, 15> kForbiddenWords = {
    u"wtf", u"stfu", u"fml", u"nmsl", u"cnm", u"tmd", u"nmb", u"mlgb",
    u"傻逼", u"他妈", u"去死", u"混蛋", u"贱人", u"妈逼", u"屌",
};

bool ContainsForbiddenWord(TextView name);
