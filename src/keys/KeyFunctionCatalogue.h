#pragma once

#include "base/Text.h"

#include <cstdint>
#include <span>
#include <vector>

// The functions the key page's picker offers, grouped the way people look for
// a key: letters and symbols, function keys, navigation and editing,
// modifiers, numeric pad, media and applications, mouse buttons. A picked
// item becomes a key function assignment (kind 2, or 12 from code 500 on).
struct KeyFunctionItem {
    int32_t value = 0;  // function code: a HID usage, 175 (Fn), a media code or a mouse code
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

// Mouse buttons: the keyboard takes them as value bytes 0xFA..0xFE, which no
// key usage or media code uses, so their codes are 506..510 (kind 12).
inline constexpr int32_t kMouseLeftCode = 506;
inline constexpr int32_t kMouseRightCode = 507;
inline constexpr int32_t kMouseMiddleCode = 508;
inline constexpr int32_t kMouseBackCode = 509;
inline constexpr int32_t kMouseForwardCode = 510;

// Every group in the picker's order. Labels of items with a labelText are
// left empty: the caller loads them in the interface language.
const std::vector<KeyFunctionGroup>& KeyFunctionCatalogue();
