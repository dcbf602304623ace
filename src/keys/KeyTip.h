#pragma once

#include "base/Text.h"
#include "store/ProfileRecords.h"

#include <optional>

// The tip a key picture shows over an assigned key: a title (a language text,
// by id) and a second line.
struct KeyTipContent {
    int titleTextId = 0;
    Text line;
};

// Nothing for kinds without a tip (none, unknown kinds); a disabled key has an
// empty second line, a function code the keyboard does not know the "unknown
// function" title and its number, every other kind its macro_desc.
std::optional<KeyTipContent> KeyTip(const KeyAction& action);
