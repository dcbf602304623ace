#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The program's command line. Without arguments (or with --hidden) the
// program itself runs; every other command is carried out by the running
// program through its session-bus service.
enum class CommandKind {
    Run,          // the program, shown or --hidden
    Help,
    Version,
    Status,       // [--json]
    ListProfiles,
    Profile,      // --profile <name|id>
    Light,        // [--light <mode>] [--brightness N] [--speed N], at least one
    Export,       // --export <profile> <file>
    Import,       // --import <file>
};

struct ParsedCommand {
    CommandKind kind = CommandKind::Run;
    bool hidden = false;
    bool json = false;
    std::string profile;   // --profile, --export: a name or an id
    std::string lightMode; // --light: a mode name or number; empty keeps the mode
    std::optional<int32_t> brightness;
    std::optional<int32_t> speed;
    std::string file;      // --export, --import
};

struct CommandLineResult {
    bool ok = false;
    ParsedCommand command;
    std::string error; // why the line was refused; the caller prints the usage after it
};

// Parses the arguments after the program name. Options take their value as
// the next argument or after '=' (--profile=Work); numbers are decimal
// integers. One command per line.
CommandLineResult ParseCommandLine(std::span<const std::string> args);

// The usage text for --help and refused lines.
std::string UsageText(const std::string& program);

struct NamedNumber;

// The id or number a command line names among items: a whole number is taken
// as it is (the program refuses unknown ones), anything else is a name,
// matched exactly, else ignoring case when that finds exactly one. None when
// no item has the name, or several have it in different case.
std::optional<int32_t> ResolveNamed(const std::string& text, std::span<const NamedNumber> items);
