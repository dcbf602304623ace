#pragma once

#include "keys/DesktopEntries.h"

#include <string_view>
#include <vector>

// The desktop entry that describes an application id, for its name and
// icon: the entry whose desktop id is the id ("org.gnome.Nautilus"), else
// one whose desktop id ends in ".<id>" ("org.mozilla.firefox" for firefox),
// else one whose program is the id ("gimp" for Exec=gimp %U). Case is
// ignored, as window classes capitalise freely. Null when none fits.
const DesktopEntry* EntryForApp(const std::vector<DesktopEntry>& entries, std::string_view id);
