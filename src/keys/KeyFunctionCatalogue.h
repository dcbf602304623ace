#pragma once

#include "base/Text.h"

#include <cstdint>
#include <span>
#include <vector>

// The functions the key page's picker offers, grouped the way people look for
// a key: letters and symbols, function keys, navigation and editing,
// modifiers, numeric pad, media and applications. A picked
// item becomes a key function assignment (kind 2, or 12 from code 500 on).
struct KeyFunctionItem {
    int32_t value = 0;  // function code: a HID usage, 175 (Fn), or a media code
    int32_t value2 = 0;
    int32_t value3 = 0;
    Text label;         // fixed label; empty when labelText names it
    int labelText = 0;  // language text of the label, 0 for a fixed label
};

struct KeyFunctionGroup {
    int titleText = 0;  // language text of the group's name
    std::vector<KeyFunctionItem> items;
};

// The media and application codes (232..249) with the language texts of
// their labels, in code order.
struct MediaFunctionText {
    int32_t code;
    int text;
};
std::span<const MediaFunctionText> MediaFunctionTexts();

// Whether the keyboard knows the function code: the picker offers it, or it
// is a key usage with a label. Stored codes outside (from an older version or
// a profile file) are shown as unknown functions.
bool IsKnownFunctionCode(int32_t code);

// Every group in the picker's order. Labels of items with a labelText are
// left empty: the caller loads them in the interface language.
const std::vector<KeyFunctionGroup>& KeyFunctionCatalogue();
