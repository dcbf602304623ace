#pragma once

#include "definitions/KeyboardEntry.h"

#include <cstdint>
#include <vector>

// The configured keyboards as the controller keeps them, for the modules that
// watch them come and go. Any thread.
class KeyboardList {
public:
    virtual ~KeyboardList() = default;
    // A copy of the entries with their connection state of the last refresh.
    virtual std::vector<KeyboardEntry> Keyboards() const = 0;
    // An arrival (1) or removal (2) of a keyboard of that device type was
    // seen; the next refresh task acts on it.
    virtual void SetLastChange(int32_t change, int32_t deviceType) = 0;
};
