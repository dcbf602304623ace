#pragma once

#include "base/Text.h"

// The text with its ASCII letters in upper or lower case; every other
// character stays. Device paths, ids and key names are ASCII, so ASCII case
// is all that matters there.
Text AsciiUpper(TextView text);
Text AsciiLower(TextView text);
