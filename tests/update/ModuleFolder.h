#pragma once

#include <filesystem>
#include <string>

// A module folder of the program's own for a test, whose update addresses
// name the test's server: the built simulator linked in (the program finds
// its data beside itself), the shipped skins, texts and database linked, the
// configuration and layouts written with the software and firmware base
// addresses given.
void MakeModuleFolder(const std::filesystem::path& folder, const std::string& softwareBase,
                      const std::string& firmwareBase);
