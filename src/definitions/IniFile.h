#pragma once

#include "base/Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// Every key of one section, read once, for many lookups: Find gives what
// FindIniValue gives for the same content, section and key.
class IniSection {
public:
    IniSection() = default;
    static IniSection Read(TextView content, TextView section);

    std::optional<Text> Find(TextView key) const;
    size_t Size() const { return values_.size(); }

private:
    // Keys in ASCII lower case, as names compare ignoring ASCII case.
    std::unordered_map<Text, Text> values_;
};

// Initialization files the program reads are far below this; a larger file,
// or anything that is not a regular file (a FIFO would block the read), is
// refused with a trace line and reads as missing.
inline constexpr uint64_t kMaxIniFileBytes = uint64_t{64} << 20;

// The decoded text of the file at path; nothing for a missing or refused file.
std::optional<Text> ReadIniFile(const std::string& path);

// value cut to bufferChars - 1 characters as a reader with a buffer of
// bufferChars characters gives it (a cut never leaves half of a surrogate
// pair).
Text CutToBuffer(Text value, size_t bufferChars);

// The value read from the file at path, cut by CutToBuffer; empty for a
// missing file, section or key.
Text ReadProfileString(const std::string& path, TextView section, TextView key, size_t bufferChars);
