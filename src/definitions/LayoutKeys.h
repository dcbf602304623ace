#pragma once

#include "base/Text.h"

#include <cstdint>
#include <map>
#include <vector>

// A rectangle on the keyboard picture, right and bottom exclusive.
struct KeyRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const KeyRect&) const = default;
};

// The picture's place on its page and its own size.
struct KeyboardPicture {
    int32_t xpos = 0;
    int32_t ypos = 0;
    int32_t width = 0;
    int32_t height = 0;
    Text image; // the picture's image name, "keyboard/" and the layout's image
};

// One key of the picture (a key element of KeyItems).
struct LayoutKey {
    uint32_t code = 0; // the key's HID usage: its identity everywhere
    Text name;
    Text desc;
    int32_t keyIndex = 0;
    int32_t lightIndex = 0;
    Text icon;   // read, not shown: the pictures get an empty icon
    Text rowCol; // read, not used
    KeyRect rect;
};

struct LayoutKeys {
    bool hasPicture = false; // the Keyboard element was found
    KeyboardPicture picture;
    std::vector<LayoutKey> keys; // in file order
    // Only keys whose key index and light index are both above 0.
    std::map<uint32_t, int32_t> keyIndexByCode;
    std::map<uint32_t, int32_t> lightIndexByCode;
};

// Coordinates are kept within this bound, so that a layout with absurd numbers
// cannot overflow the right and bottom edges or stretch a picture without end.
inline constexpr int32_t kMaxLayoutCoordinate = 1 << 20;

// Parses "x#y#w#h". Three times the text before the first '#' is the next of
// x, y and w and the rest carries on; without a '#' left, that number is 0 and
// the whole rest carries on. What remains is h. So "10#20" is x 10, h 20.
// Negative widths and heights give an empty rectangle at (x, y).
KeyRect ParseKeyRect(TextView text);

// Reads the Keyboard element (wherever it stands below device.info) and its
// key items. A missing or malformed file gives an empty result.
LayoutKeys ReadLayoutKeys(const Text& path);
