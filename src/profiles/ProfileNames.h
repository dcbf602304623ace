#pragma once

#include "base/Text.h"

#include <array>
#include <cstdint>
#include <span>

// Default profile names are the base word of the interface language ("Profile"
// in English) followed by a number. In the Chinese interface (2052) a stored
// name that begins with the English word shows with the current base word in
// its place, in the English interface (1033) one that begins with the Chinese
// word; the stored name never changes, and other languages show names as
// stored. baseText is the current language's base word.
Text ProfileDisplayName(TextView stored, int32_t languageId, TextView baseText);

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
