#pragma once

#include <functional>
#include <optional>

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
    // Every page is built with the window instead of when first needed.
    bool pagesBuiltAtStart = false;
};

// The command line, before anything else starts: --help, --version, a line
// that is not understood (usage, 2), and the commands that the running
// program carries out through its session-bus service (started hidden first
// when none runs). None when this process is to run the program itself.
std::optional<int> RunCommandLine(int argc, char** argv);

// Runs the program: single-instance hand-over, interface language, folders,
// then the main window until it closes, hidden with --hidden, serving the
// session-bus control once its first device check is done. Returns the
// process exit code.
int RunProgram(int argc, char** argv, const ProgramComposition& composition = {});

// Brings a window back for a second start: restored from the task bar or the
// tray, raised and activated.
void BringWindowBack(MWindow& window);
