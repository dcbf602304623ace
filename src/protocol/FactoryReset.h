#pragma once

#include <chrono>
#include <functional>

class KeyboardCommands;

// What the program refills after the keyboard has gone back to its factory
// settings. An empty function is skipped.
struct FactoryResetRefill {
    std::function<void()> fillMacroList;   // legacy keyboards only
    std::function<void()> loadProfileList; // legacy keyboards only, with the current profile
    std::function<void()> loadLightModes;  // both; seeds the light settings when there are none
};

inline constexpr std::chrono::milliseconds kLegacyResetSettle{100};
inline constexpr std::chrono::milliseconds kFramedResetGap{1600};

// The factory reset worker task. Legacy: the reset report, 100 ms, then the
// macro and profile lists are refilled. Framed: the two reset reports 1600 ms
// apart. Then, for both, the light modes are refilled.
void RunFactoryReset(KeyboardCommands& commands, const FactoryResetRefill& refill);
