/*
 * Builds a module folder that mirrors the built simulator's own. The program is hard-linked or
 * copied, and the shipped data folders are symlinked when present. The configuration and layout
 * files are rewritten so that their update addresses name the given bases.
 */
#include "update/ModuleFolder.h"

#include "support/ReadFile.h"
#include "support/SimulatorRun.h"

#include <fstream>
#include <regex>

namespace fs = std::filesystem;

void MakeModuleFolder(const fs::path& folder, const std::string& softwareBase, const std::string& firmwareBase)
{
    const fs::path shipped = fs::path(SimulatorRun::BuiltProgram()).parent_path();
    fs::create_directories(folder / "layouts");
    std::error_code linkError;
    // A hard link fails across file systems, so the error code turns that case into a plain copy
    // instead of an exception.
    fs::create_hard_link(shipped / "orva87-sim", folder / "orva87-sim", linkError);
    if (linkError)
        fs::copy_file(shipped / "orva87-sim", folder / "orva87-sim");
    for (const char* name : {"skins", "language", "db"}) {
        if (fs::exists(shipped / name))
            fs::create_symlink(shipped / name, folder / name);
    }
    std::ofstream(folder / "config.xml") << std::regex_replace(
        ReadFile(shipped / "config.xml"), std::regex(R"(<upgrade url="[^"]*"/>)"), "<upgrade url=\"" + softwareBase + "\"/>");
    for (const auto& layout : fs::directory_iterator(shipped / "layouts")) {
        std::ofstream(folder / "layouts" / layout.path().filename())
            << std::regex_replace(ReadFile(layout.path()), std::regex(R"(<firmware url="[^"]*"/>)"),
                                  "<firmware url=\"" + firmwareBase + "\"/>");
    }
}
