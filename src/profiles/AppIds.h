#pragma once

#include "base/Text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The application ids a profile lists, as ProfileInfo::app stores them (one a
// line) and as the page takes them from the user. Ids are UTF-8 here, as the
// focus sources report them. Spaces and quotes inside an id are ordinary
// characters (window classes such as "Minecraft 1.20.1" have them); space
// around an id is dropped.

// Longer ids are refused: window classes and desktop ids are far shorter, and
// a pasted page of text is no application.
inline constexpr size_t kMaxAppIdBytes = 255;
// More ids on one profile are refused; a list this long is a mistake.
inline constexpr size_t kMaxAppsPerProfile = 100;

enum class AppIdCheck {
    Ok,
    Empty,         // nothing but space
    TooLong,       // over kMaxAppIdBytes
    ControlChar,   // a line break, tab or other control character
    AlreadyListed, // the profile lists it already (ignoring case)
    ListFull,      // the profile lists kMaxAppsPerProfile already
};

// The id without the space around it.
std::string TrimAppId(std::string_view id);
// Whether a trimmed id may join the listed ones.
AppIdCheck CheckAppId(std::string_view id, const std::vector<std::string>& listed);
// Ids are matched ignoring ASCII case, as window classes differ only in
// their capitals ("steam" and "Steam").
bool SameAppId(std::string_view a, std::string_view b);

// The stored list: the ids in order. Lines that could not have been added
// (empty, too long, control characters, repeated) are skipped, so a value
// edited outside the program cannot break following.
std::vector<std::string> ParseAppIds(TextView stored);
Text JoinAppIds(const std::vector<std::string>& ids);
