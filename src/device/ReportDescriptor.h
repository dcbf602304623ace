#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The (usage page, usage) pair of a collection.
struct HidUsage {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    friend bool operator==(const HidUsage&, const HidUsage&) = default;
};

// The top-level collections of a HID report descriptor, in descriptor order,
// each named by the usage that precedes its Collection item. Collections
// nested inside another are not listed: the system makes one interface per
// top-level collection only. A descriptor cut off in the middle of an item
// gives the collections before that item; nothing in the input is trusted
// (unbalanced End Collection and Pop items are ignored).
std::vector<HidUsage> TopLevelCollections(std::span<const uint8_t> descriptor);
