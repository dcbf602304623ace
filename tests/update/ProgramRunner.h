#pragma once

#include <string>

// Runs a program the way the desktop would start it (exec, no shell) and
// waits for it; true when it ran and exited with 0.
bool RunProgram(const std::string& path);
