#pragma once

#include <chrono>
#include <stop_token>

// Long tasks take a std::stop_token from whoever runs them (the worker hands
// out its own; a default token never stops). A task checks it at its safe
// points, between two whole reports or before a step it must run whole, and
// spends its waits in PauseUnlessStopped, so that a stop request ends it
// within one transfer instead of after its longest pause.

// Waits for `duration`, or less when a stop is requested first. True when the
// whole time passed without a stop request; false (at once) when one came
// before or during the wait.
bool PauseUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds duration);
