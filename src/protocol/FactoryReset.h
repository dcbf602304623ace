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
//
// A stop requested on the commands' token ends the waits at once and ends
// the task there: what follows (the second framed report, the refills) is
// left out as a whole. Once the refills have begun they all run, so the
// stored lists are refilled completely or not at all; a database left
// without them is filled when the keyboard is next ready.
void RunFactoryReset(KeyboardCommands& commands, const FactoryResetRefill& refill);
