#pragma once

#include "base/Text.h"

#include <cstdint>

// Number conversions with the semantics of the C runtime's wide conversions,
// which every stored text of the program assumes: leading white space is
// skipped, an optional sign is read, then as many digits as follow; anything
// else yields 0. Values out of range saturate, as strtol does.

// Decimal text to int (the _wtoi family): "12ab" -> 12, "abc" -> 0, "" -> 0.
int32_t DecimalToInt(TextView text);

// Hexadecimal text to an unsigned value (the wcstoul(..., 16) family): an
// optional 0x or 0X prefix; "1A2B" -> 0x1A2B, "0x" -> 0, "zz" -> 0. A leading
// minus negates modulo 2^32, as the C runtime does.
uint32_t HexToUInt(TextView text);

// Decimal text of an integer.
Text IntToText(int64_t value);
