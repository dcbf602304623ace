#pragma once

#include "base/Text.h"

#include <optional>
#include <string>
#include <string_view>

// Reader of initialization files ("[section]" lines and "key=value" lines),
// with the rules of the Windows profile-string reader that the program's data
// files were written for: section and key names compare ignoring case, blanks
// around names and values are dropped, a value enclosed in a pair of equal
// quotes loses them, lines starting with ';' are comments, and of duplicate
// sections or keys the first one wins. CR LF, LF and CR all end a line.

// The text of a whole file: UTF-16LE or UTF-16BE with byte-order mark, or
// UTF-8 with or without one.
Text DecodeIniFile(std::string_view bytes);

// The value of key in section, or nothing when the section or key is missing.
std::optional<Text> FindIniValue(TextView content, TextView section, TextView key);

// The value read from the file at path, cut to bufferChars - 1 characters as
// a reader with a buffer of bufferChars characters gives it (a cut never
// leaves half of a surrogate pair); empty for a missing file, section or key.
Text ReadProfileString(const std::string& path, TextView section, TextView key, size_t bufferChars);
