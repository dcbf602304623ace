/*
 * Parses the program's arguments into one command. Each argument is looked up in a fixed option
 * table, and each option may appear once. Its values come from an '=' suffix or from the next
 * arguments. The values go into a ParsedCommand. A second pass over the options seen then checks
 * that they make no more than one command, with the lighting options counting together as one.
 * UsageText gives the matching help, and ResolveNamed turns a name or number from the command line
 * into a number.
 */
#include "service/CommandLine.h"

#include "service/KeyboardControl.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

namespace {

enum class Option { Hidden, Help, Version, Status, Json, ListProfiles, Profile, Light, Brightness, Speed, Export, Import };

struct OptionSpec {
    const char* name;
    Option option;
    // 0, 1 or 2; only one-value options accept a value after '='.
    int values; // how many values follow
};

constexpr OptionSpec kOptions[] = {
    {"--hidden", Option::Hidden, 0},         {"--help", Option::Help, 0},
    {"-h", Option::Help, 0},                 {"--version", Option::Version, 0},
    {"--status", Option::Status, 0},         {"--json", Option::Json, 0},
    {"--list-profiles", Option::ListProfiles, 0}, {"--profile", Option::Profile, 1},
    {"--light", Option::Light, 1},           {"--brightness", Option::Brightness, 1},
    {"--speed", Option::Speed, 1},           {"--export", Option::Export, 2},
    {"--import", Option::Import, 1},
};

// Exact, case-sensitive match: --Help is unknown.
const OptionSpec* FindOption(const std::string& name)
{
    for (const OptionSpec& spec : kOptions) {
        if (name == spec.name)
            return &spec;
    }
    return nullptr;
}

// Reads into 64 bits so values beyond int32 are refused rather than wrapped, and the whole text
// must be the number. "42" gives 42 and "-7" gives -7; "+7", " 7", "7x" and "3000000000" give
// none.
std::optional<int32_t> ParseInteger(const std::string& text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

CommandLineResult Refuse(std::string error)
{
    CommandLineResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

CommandLineResult ParseCommandLine(std::span<const std::string> args)
{
    std::vector<Option> seen;
    ParsedCommand command;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> attached;
        // Only a "--" argument is split, at its first '='. "--light=wave" gives name --light and
        // value wave, and "--light=a=b" gives the value a=b. "-h=1" stays whole and is refused as
        // unknown.
        if (const size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            attached = name.substr(equals + 1);
            name.resize(equals);
        }
        const OptionSpec* spec = FindOption(name);
        // A leading dash decides the message: "--foo" is an unknown option, "foo" an unexpected
        // argument.
        if (!spec)
            return Refuse(args[i].starts_with("-") ? "unknown option " + name : "unexpected argument " + args[i]);
        // Duplicates are found by option, not spelling, so -h with --help is refused.
        for (Option earlier : seen) {
            if (earlier == spec->option)
                return Refuse(name + " is given twice");
        }
        seen.push_back(spec->option);
        // --export=a is refused because its two values cannot share one '='; --status=1 is refused
        // because it takes none.
        if (attached && spec->values != 1)
            return Refuse(name + " takes " + (spec->values == 0 ? "no value" : "two values, not one after '='"));
        std::vector<std::string> values;
        if (attached) {
            values.push_back(*attached);
        } else {
            // Values are the next arguments as they stand, even when they start with a dash: in
            // --profile --status the profile is "--status".
            for (int v = 0; v < spec->values; ++v) {
                if (i + 1 >= args.size())
                    return Refuse(name + " needs " + (spec->values == 1 ? "a value" : "two values"));
                values.push_back(args[++i]);
            }
        }
        for (const std::string& value : values) {
            // An empty value, such as --light= or "", is refused before it is used.
            if (value.empty())
                return Refuse(name + " needs a value that is not empty");
        }
        // Each command option sets kind; a second command is refused below, so an overwritten kind
        // is never returned.
        switch (spec->option) {
        case Option::Hidden: command.hidden = true; break;
        case Option::Json: command.json = true; break;
        case Option::Help: command.kind = CommandKind::Help; break;
        case Option::Version: command.kind = CommandKind::Version; break;
        case Option::Status: command.kind = CommandKind::Status; break;
        case Option::ListProfiles: command.kind = CommandKind::ListProfiles; break;
        case Option::Profile:
            command.kind = CommandKind::Profile;
            command.profile = values[0];
            break;
        case Option::Light: command.lightMode = values[0]; break;
        case Option::Brightness:
        case Option::Speed: {
            const std::optional<int32_t> number = ParseInteger(values[0]);
            if (!number)
                return Refuse(name + " needs a whole number, not \"" + values[0] + "\"");
            (spec->option == Option::Brightness ? command.brightness : command.speed) = number;
            break;
        }
        case Option::Export:
            command.kind = CommandKind::Export;
            command.profile = values[0];
            command.file = values[1];
            break;
        case Option::Import:
            command.kind = CommandKind::Import;
            command.file = values[0];
            break;
        }
    }

    // Which command the options make, and whether they belong together.
    const bool lighting = !command.lightMode.empty() || command.brightness || command.speed;
    int commands = 0;
    // --hidden counts as a command, so --hidden --status is refused; --json does not count, and
    // the three lighting options count once, below.
    for (Option option : seen) {
        switch (option) {
        case Option::Help:
        case Option::Version:
        case Option::Status:
        case Option::ListProfiles:
        case Option::Profile:
        case Option::Export:
        case Option::Import:
        case Option::Hidden: ++commands; break;
        default: break;
        }
    }
    // Any lighting option makes the command Light: --speed 5 alone is a Light command with an
    // empty mode and no brightness.
    if (lighting) {
        ++commands;
        command.kind = CommandKind::Light;
    }
    if (commands > 1)
        return Refuse("give one command at a time");
    // Checked after the kind is final, so --json --list-profiles is refused.
    if (command.json && command.kind != CommandKind::Status)
        return Refuse("--json goes with --status only");
    CommandLineResult result;
    result.ok = true;
    result.command = std::move(command);
    return result;
}

std::string UsageText(const std::string& program)
{
    return "Usage: " + program + " [--hidden]\n"
           "       " + program + " COMMAND\n"
           "\n"
           "Without a command the program starts; --hidden starts it in the tray\n"
           "(minimised where the desktop has no tray). A command is carried out by the\n"
           "running program, which is started hidden first when none runs.\n"
           "\n"
           "Commands:\n"
           "  --status [--json]          the keyboard, profile and lighting\n"
           "  --list-profiles            every profile as id and name; * marks the current\n"
           "  --profile NAME|ID          make the profile current and send its keys\n"
           "  --light MODE [--brightness N] [--speed N]\n"
           "                             set the light mode (name or number), and its\n"
           "                             brightness and speed; each may be given alone\n"
           "  --export PROFILE FILE      write the profile (name or id) to FILE\n"
           "  --import FILE              add the profile in FILE, make it current\n"
           "  --help                     this text\n"
           "  --version                  the program's version\n"
           "\n"
           "Exit status: 0 done, 1 refused or failed (the reason on standard error),\n"
           "2 a command line that is not understood.\n";
}

// Tries, in order, a whole number, an exact name and a case-folded name. Digits win over names:
// "3" gives 3 even when an item named "3" has another number. An exact match takes the first item
// with that name. A case-folded match must be unique, so with items Wave and WAVE, "wave" gives
// none while "Wave" gives Wave's number.
std::optional<int32_t> ResolveNamed(const std::string& text, std::span<const NamedNumber> items)
{
    if (const std::optional<int32_t> number = ParseInteger(text))
        return number;
    for (const NamedNumber& item : items) {
        if (item.name == text)
            return item.number;
    }
    const auto folded = [](std::string s) {
        // The cast to unsigned char keeps tolower defined for bytes above 127.
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::optional<int32_t> found;
    for (const NamedNumber& item : items) {
        if (folded(item.name) == folded(text)) {
            if (found)
                return std::nullopt;
            found = item.number;
        }
    }
    return found;
}
