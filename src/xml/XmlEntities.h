#pragma once

#include "base/Text.h"

// The named character entities of HTML 4 (which include the five of XML).
// Looks the name up exactly first, then with ASCII letters folded to lower
// case, so that "&Eacute;" keeps its capital while "&NBSP;" still resolves.
// Returns 0 for an unknown name.
char32_t FindHtmlEntity(TextView name);

// Entity names are at most this long.
constexpr size_t kMaxEntityNameLength = 9;
