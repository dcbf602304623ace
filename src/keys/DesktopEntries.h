#pragma once

#include "base/Text.h"

#include <string>
#include <string_view>
#include <vector>

// The applications the desktop lists in its menus: the ".desktop" files of the
// "applications" folders of the XDG data folders. A program key started from
// one runs the command its Exec line gives.
struct DesktopEntry {
    Text name;        // Name, in the given language where the entry has one
    Text icon;        // Icon: a theme icon name or an absolute path
    Text exec;        // Exec as written, field codes included
    std::string path; // the file the entry was read from
};

// Reads one desktop entry. Only a shown application counts: the group
// "[Desktop Entry]" with Type=Application, a Name and an Exec, and neither
// NoDisplay=true nor Hidden=true; anything else gives false. locale is the
// language in the entry's form ("zh_CN", "de"); Name[zh_CN] is preferred to
// Name[zh], which is preferred to Name.
bool ParseDesktopEntry(std::string_view bytes, std::string_view locale, DesktopEntry& entry);

// The program and its arguments an Exec line starts: quoted arguments are
// unquoted with their escapes, the field codes for files, addresses and the
// like are dropped (the key passes none), "%%" is a percent sign. Empty when
// the line is malformed (an open quote, a lone '%' before an unknown letter).
std::vector<Text> ExecArguments(TextView exec);

// The XDG data folders in their order of precedence: XDG_DATA_HOME (else
// home/.local/share), then XDG_DATA_DIRS (else /usr/local/share and
// /usr/share). Empty entries and relative paths are skipped.
std::vector<std::string> XdgDataFolders(const char* dataHome, const char* dataDirs, const char* home);

// Every shown application of <folder>/applications and its sub-folders, by
// name (case-insensitively for ASCII); an entry of an earlier folder hides
// one with the same desktop id ("org.example.App.desktop", sub-folders
// joined by '-') of a later folder. Files larger than 64 KiB, links to
// anything but a regular file and unreadable files are skipped.
std::vector<DesktopEntry> InstalledApplications(const std::vector<std::string>& dataFolders,
                                                std::string_view locale);

// The entry of a .desktop file a program key refers to; false when the path
// is not a readable, shown application.
bool ReadDesktopEntry(const std::string& path, std::string_view locale, DesktopEntry& entry);
