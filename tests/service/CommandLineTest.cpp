/*
 * Tests ParseCommandLine on lines split at whitespace, turning each parsed result into one line of
 * text with Describe and comparing it with the expected text. Refused lines must fail, and their
 * error must contain a given fragment. Further tests check that UsageText mentions every option
 * and that ResolveNamed maps names or numbers to ids. ResolveNamed must prefer an exact match,
 * fall back to a single case-insensitive match and refuse an ambiguous one.
 */
#include "service/CommandLine.h"
#include "service/KeyboardControl.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits like a shell without quoting, so the two-character word '' stands for an empty argument:
// "--profile ''" gives {"--profile", ""}, and an empty line gives no words.
std::vector<std::string> Split(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word == "''" ? "" : word);
    return words;
}

// What a parsed line comes to, in one comparable line.
std::string Describe(const ParsedCommand& c)
{
    // Indexed by the kind's enum value, so the order here must follow the order of that enum.
    const char* kinds[] = {"run", "help", "version", "status", "list", "profile", "light", "export", "import"};
    std::string text = kinds[static_cast<int>(c.kind)];
    // Fields are appended in a fixed order and unset ones are left out, so "--speed 1 --light=Wave
    // --brightness=-3" describes as mode, brightness, then speed whatever the order on the line.
    if (c.hidden)
        text += " hidden";
    if (c.json)
        text += " json";
    if (!c.profile.empty())
        text += " profile=" + c.profile;
    if (!c.lightMode.empty())
        text += " mode=" + c.lightMode;
    if (c.brightness)
        text += " brightness=" + std::to_string(*c.brightness);
    if (c.speed)
        text += " speed=" + std::to_string(*c.speed);
    if (!c.file.empty())
        text += " file=" + c.file;
    return text;
}

struct Accepted {
    const char* line;
    const char* command;
};

TEST(CommandLine, UnderstoodLines)
{
    // Both "--opt value" and "--opt=value" are accepted; 2147483647 is the largest int32, so the
    // refused cases expect one more to be rejected.
    const Accepted cases[] = {
        {"", "run"},
        {"--hidden", "run hidden"},
        {"--help", "help"},
        {"-h", "help"},
        {"--version", "version"},
        {"--status", "status"},
        {"--status --json", "status json"},
        {"--json --status", "status json"},
        {"--list-profiles", "list"},
        {"--profile Work", "profile profile=Work"},
        {"--profile=Work", "profile profile=Work"},
        {"--profile 3", "profile profile=3"},
        // A value is taken as it is, also when it looks like an option.
        {"--profile -1", "profile profile=-1"},
        {"--profile a=b", "profile profile=a=b"},
        {"--light Wave", "light mode=Wave"},
        {"--light 4 --brightness 2 --speed 0", "light mode=4 brightness=2 speed=0"},
        {"--speed 1 --light=Wave --brightness=-3", "light mode=Wave brightness=-3 speed=1"},
        {"--brightness 2147483647", "light brightness=2147483647"},
        {"--speed 3", "light speed=3"},
        {"--export Work /tmp/w.xml", "export profile=Work file=/tmp/w.xml"},
        {"--import w.xml", "import file=w.xml"},
    };
    for (const Accepted& c : cases) {
        const std::vector<std::string> args = Split(c.line);
        const CommandLineResult result = ParseCommandLine(args);
        // ASSERT stops at the first refused line, so Describe is never compared for a failed
        // parse.
        ASSERT_TRUE(result.ok) << c.line << ": " << result.error;
        EXPECT_EQ(Describe(result.command), c.command) << c.line;
    }
}

struct Refused {
    const char* line;
    // Matched as a substring, so a case need only name the distinctive part of the message.
    const char* reason; // a part of the error
};

TEST(CommandLine, RefusedLinesSayWhy)
{
    const Refused cases[] = {
        {"--frobnicate", "unknown option --frobnicate"},
        {"-x", "unknown option -x"},
        {"status", "unexpected argument status"},
        {"--status extra", "unexpected argument extra"},
        {"--profile", "--profile needs a value"},
        {"--profile ''", "not empty"},
        {"--profile=", "not empty"},
        {"--export Work", "--export needs two values"},
        {"--export=Work /tmp/x", "two values"},
        {"--import", "--import needs a value"},
        {"--status=yes", "--status takes no value"},
        {"--brightness", "--brightness needs a value"},
        {"--brightness high", "whole number"},
        {"--brightness 3x", "whole number"},
        {"--brightness 2147483648", "whole number"},
        {"--speed ''", "not empty"},
        {"--light Wave --light Fire", "--light is given twice"},
        {"--status --status", "given twice"},
        {"--status --list-profiles", "one command at a time"},
        {"--profile Work --light Wave", "one command at a time"},
        {"--hidden --status", "one command at a time"},
        {"--help --version", "one command at a time"},
        {"--json", "--json goes with --status only"},
        {"--list-profiles --json", "--json goes with --status only"},
    };
    for (const Refused& c : cases) {
        const std::vector<std::string> args = Split(c.line);
        const CommandLineResult result = ParseCommandLine(args);
        // On failure this shows what the line was wrongly parsed into.
        EXPECT_FALSE(result.ok) << c.line << " gave " << Describe(result.command);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.line << ": " << result.error;
    }
}

TEST(CommandLine, UsageNamesEveryCommand)
{
    // The program name passed in is the one the usage text is built for.
    const std::string usage = UsageText("orva87");
    for (const char* option : {"--hidden", "--status", "--json", "--list-profiles", "--profile", "--light",
                               "--brightness", "--speed", "--export", "--import", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

struct Resolution {
    const char* text;
    std::optional<int32_t> id;
};

TEST(CommandLine, NamesResolveToIds)
{
    // "Games" and "GAMES" together make "games" ambiguous; a profile named "5" with id 12 shows
    // that number text resolves as an id before any name.
    const std::vector<NamedNumber> items = {
        {1, "Profile 1"}, {2, "Work"}, {7, "Games"}, {8, "GAMES"}, {9, "Ünïcode"}, {12, "5"},
    };
    const Resolution cases[] = {
        {"Work", 2},
        {"work", 2},          // one match ignoring case
        {"Games", 7},         // exact match first
        {"games", std::nullopt}, // two matches ignoring case: not guessed
        {"Profile 1", 1},
        {"Ünïcode", 9},
        {"3", 3},             // numbers are ids, checked by the program
        {"5", 5},             // also where a profile is named so
        {"-2", -2},
        {"0", 0},
        {"Holiday", std::nullopt},
        {"", std::nullopt},
    };
    for (const Resolution& c : cases)
        EXPECT_EQ(ResolveNamed(c.text, items), c.id) << c.text;
}

} // namespace
