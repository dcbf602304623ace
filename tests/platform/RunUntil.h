#pragma once

#include "support/PumpUntil.h"

#include <chrono>
#include <functional>

// Runs the test thread's event loop, where a focus source reports, until
// done holds or the time is up.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return PumpUntil(done, static_cast<int>(timeout.count()));
}
