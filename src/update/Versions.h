#pragma once

#include "base/Text.h"

#include <cstdint>

// Results of CompareVersions.
inline constexpr int kPublishedNewer = 1;
inline constexpr int kVersionsEqual = 0;
inline constexpr int kLocalNewer = -1;
inline constexpr int kVersionPartsDiffer = 2;

// Compares two dotted version texts part by part from the left, each part
// read as a decimal number (leading digits; anything else reads as 0).
// kPublishedNewer / kLocalNewer at the first differing part, kVersionsEqual
// when all parts are equal, kVersionPartsDiffer when the texts have different
// numbers of parts ("" has one empty part).
int CompareVersions(TextView local, TextView published);

// A version text as the server publishes it is taken only with 1 to 10
// characters; anything else is an error page or noise.
inline constexpr size_t kMaxVersionTextLength = 10;
bool IsUsableVersionText(TextView text);

// The keyboard reports its firmware version as a number whose hexadecimal
// digits are the version's decimal digits (0x0205 is version 205). The text of
// the number in lower-case hexadecimal is read back as a decimal number, so a
// letter digit cuts the version short (0x01A0 -> "1a0" -> 1).
int32_t FirmwareVersionFromRaw(int32_t raw);
