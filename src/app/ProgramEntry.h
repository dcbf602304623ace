#pragma once

class MWindow;

// Runs the program: single-instance hand-over, interface language, folders,
// then the main window until it closes. Returns the process exit code.
int RunProgram(int argc, char** argv);

// Brings a window back for a second start: restored from the task bar or the
// tray, raised and activated.
void BringWindowBack(MWindow& window);
