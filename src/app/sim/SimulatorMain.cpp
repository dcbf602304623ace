// The program with emulated keyboards in place of the machine's HID devices,
// optionally driven by a script: for trying every page without hardware and
// for end-to-end tests.
//   ORVA87_EMULATOR       legacy (default), framed or both
//   ORVA87_EMULATOR_LOG   file that receives one line per report
//   ORVA87_AUTOMATION     script run once the main window is up
#include "app/KeyboardDlg.h"
#include "app/ProgramEntry.h"
#include "app/sim/AutomationDriver.h"
#include "device/EmulatedHidTransport.h"
#include "device/EmulatorPresets.h"
#include "device/HidDeviceManager.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string Env(const char* name, const char* fallback = "")
{
    const char* value = std::getenv(name);
    return value && value[0] ? value : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    // A command for the running program touches neither keyboards nor log.
    if (const auto code = RunCommandLine(argc, argv))
        return *code;
    auto keyboards = std::make_shared<EmulatedHidTransport>();
    const std::string choice = Env("ORVA87_EMULATOR", "legacy");
    const auto setups = PresetKeyboards(choice);
    if (setups.empty()) {
        std::fprintf(stderr, "ORVA87_EMULATOR must be legacy, framed or both, not \"%s\"\n", choice.c_str());
        return 2;
    }
    for (const auto& setup : setups)
        keyboards->AddKeyboard(setup);
    if (const std::string log = Env("ORVA87_EMULATOR_LOG"); !log.empty() && !keyboards->Log().MirrorTo(log)) {
        std::fprintf(stderr, "cannot write the report log %s\n", log.c_str());
        return 2;
    }

    std::unique_ptr<AutomationDriver> driver;
    bool scriptFailed = false;
    ProgramComposition composition;
    composition.prepareDevices = [&] { HidDeviceManager::Instance().UseTransport(keyboards); };
    composition.pagesBuiltAtStart = Env("ORVA87_PAGES") == "start";
    composition.mainWindowReady = [&](KeyboardDlg& window) {
        const std::string script = Env("ORVA87_AUTOMATION");
        if (script.empty())
            return;
        driver = std::make_unique<AutomationDriver>(window, keyboards);
        if (!driver->Load(script)) {
            std::fprintf(stderr, "automation: %s\n", driver->Error().c_str());
            scriptFailed = true;
            window.DestroyDialog();
            return;
        }
        driver->Start();
    };
    const int code = RunProgram(argc, argv, composition);
    if (scriptFailed || (driver && !driver->Error().empty()))
        return 2;
    return code;
}
