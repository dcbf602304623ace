#pragma once

#include "base/Text.h"

// Folders of the program. Every folder text ends with '/'. Paths are plain
// '/'-separated texts so that the rest of the program can join them freely.

// Folder of the running executable (from /proc/self/exe); it holds the shipped
// data: configuration, layouts, languages and skins.
Text GetModuleFolder();

// The per-user data folder "$XDG_DATA_HOME/<brand folder word> Files/"
// ($XDG_DATA_HOME defaults to ~/.local/share). Computed from the environment on
// every call; it does not create the folder. Without a usable XDG_DATA_HOME or
// HOME the result is just the relative suffix, as a failed folder query would
// give.
Text GetUserDataFolder();

// Creates a folder and every missing parent. True when the folder exists
// afterwards (created now or already there); failures on the parents are
// ignored, the final folder decides the result. A trailing '/' is allowed.
bool CreateFolderTree(const Text& path);

// True when the path names an existing folder.
bool IsFolder(const Text& path);
