// Feeds arbitrary argument vectors to the command-line parser: the input is
// split at NUL bytes into arguments. A line that is accepted must describe
// exactly one command whose values are there, and parsing it again must give
// the same command; the target aborts otherwise.

#include "service/CommandLine.h"
#include "service/KeyboardControl.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    const CommandLineResult result = ParseCommandLine(args);
    if (!result.ok) {
        if (result.error.empty())
            std::abort();
        return 0;
    }
    const ParsedCommand& c = result.command;
    const bool valuesThere = [&] {
        switch (c.kind) {
        case CommandKind::Profile: return !c.profile.empty();
        case CommandKind::Light: return !c.lightMode.empty() || c.brightness || c.speed;
        case CommandKind::Export: return !c.profile.empty() && !c.file.empty();
        case CommandKind::Import: return !c.file.empty();
        default: return true;
        }
    }();
    if (!valuesThere || (c.json && c.kind != CommandKind::Status) || (c.hidden && c.kind != CommandKind::Run))
        std::abort();
    const CommandLineResult again = ParseCommandLine(args);
    if (!again.ok || again.command.kind != c.kind || again.command.profile != c.profile ||
        again.command.file != c.file || again.command.brightness != c.brightness)
        std::abort();
    const std::vector<NamedNumber> items = {{1, "Profile 1"}, {2, c.profile}, {3, c.lightMode}};
    (void)ResolveNamed(c.profile, items);
    (void)ResolveNamed(c.lightMode, items);
    return 0;
}
