#pragma once

#include "platform/Folders.h"

#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs the simulator with the legacy keyboard, a private home and a script.
class MacroSimulator {
public:
    int Run(const std::string& script, const std::string& display = "")
    {
        std::ofstream(home_.Path() / "script.txt") << script;
        std::filesystem::create_directories(home_.Path() / "run");
        std::filesystem::permissions(home_.Path() / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        const std::vector<std::string> env = {
            "HOME=" + home_.Path().string(),
            "XDG_CONFIG_HOME=" + (home_.Path() / "config").string(),
            "XDG_DATA_HOME=" + (home_.Path() / "data").string(),
            "XDG_RUNTIME_DIR=" + (home_.Path() / "run").string(),
            display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb",
            "DISPLAY=" + display,
            "ORVA87_EMULATOR=legacy",
            "ORVA87_AUTOMATION=" + (home_.Path() / "script.txt").string(),
        };
        Subprocess sim(TextToUtf8(GetModuleFolder()) + "orva87-sim", {}, env);
        const int status = sim.Wait(std::chrono::seconds(40));
        output_ = sim.Output();
        return status;
    }

    std::string Path(const std::string& name) const { return (home_.Path() / name).string(); }

    // The dump line of a control.
    std::string ControlLine(const std::string& dump, int id) const
    {
        std::ifstream in(dump);
        const std::string key = " id=" + std::to_string(id) + " ";
        for (std::string line; std::getline(in, line);) {
            if (line.find(key) != std::string::npos)
                return line;
        }
        return "no control " + std::to_string(id);
    }

    const std::string& Output() const { return output_; }

private:
    TempFolder home_;
    std::string output_;
};

// Records a macro with the keys given, renames it, exports it to a folder
// with spaces and non-ASCII characters, imports it back and copies it from
// the list's menu.
inline std::string RecordingScript(const MacroSimulator& sim, const std::string& keys)
{
    return "idle\n"
           "choose 46 2\n"
           "click 95\n"
           "click 108\n" +
           keys +
           "click 109\n"
           "edit 85 Jump & Run\n"
           "choose 120 1\n"
           "edit 120 250\n"
           "click 99\n"
           "file " + sim.Path("my files 宏/jump.v1.xml") + "\n"
           "click 98\n"
           "file " + sim.Path("my files 宏/jump.v1.xml") + "\n"
           "notify 85 5 20 10\n"
           "menu 610\n"
           "wait 50\n"
           "dump " + sim.Path("dump.txt") + "\n"
           "quit\n";
}
