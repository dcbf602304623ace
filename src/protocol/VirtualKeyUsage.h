#pragma once

#include <cstdint>

// The keyboard's HID usage of a Windows virtual-key code, the form in which
// macro steps are stored; 0 for a code without one. Media and browser keys map
// into the program's own function codes (232..249), 254 is the Fn key (175),
// and 666 stands for the non-US hash key. The generic modifier codes 16, 17
// and 18 give 0: recorders store the left-hand codes instead.
int32_t VirtualKeyToUsage(int32_t virtualKey);
