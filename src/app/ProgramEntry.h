#pragma once

#include <functional>

class KeyboardDlg;
class MWindow;

// What differs between the product and the simulator: where the keyboards
// come from and who drives the window.
struct ProgramComposition {
    // Runs before the main window exists; may give the device manager another
    // transport.
    std::function<void()> prepareDevices;
    // Runs once the main window has initialised.
    std::function<void(KeyboardDlg&)> mainWindowReady;
};

// Runs the program: single-instance hand-over, interface language, folders,
// then the main window until it closes. Returns the process exit code.
int RunProgram(int argc, char** argv, const ProgramComposition& composition = {});

// Brings a window back for a second start: restored from the task bar or the
// tray, raised and activated.
void BringWindowBack(MWindow& window);
