#pragma once

#include "support/SimulatorRun.h"

#include <string>

// The line of control `id` in a dump of the simulator.
inline std::string ControlLine(const SimulatorRun& sim, const std::string& dump, int id)
{
    return sim.DumpLine(dump, " id=" + std::to_string(id) + " ");
}

// Records a macro with the keys given, renames it, exports it to a folder
// with spaces and non-ASCII characters, imports it back and copies it from
// the list's menu.
inline std::string RecordingScript(const SimulatorRun& sim, const std::string& keys)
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
           "dump " + sim.Path("dump.txt") + "\n"
           "quit\n";
}
