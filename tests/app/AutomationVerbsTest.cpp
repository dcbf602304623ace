#include "app/sim/AutomationDriver.h"

#include "support/ReadFile.h"
#include "support/SimulatorRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first cell of every row of the command table of docs/automation.md,
// without its backticks and with \| read as |.
std::vector<std::string> DocumentedCommands()
{
    const std::string text = ReadFile(std::string(ORVA_SOURCE_DIR) + "/docs/automation.md");
    std::vector<std::string> commands;
    bool inTable = false;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.rfind("| command |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0)
            continue;
        if (line.rfind("| `", 0) != 0) {
            inTable = false;
            continue;
        }
        std::string cell;
        for (size_t i = 3; i < line.size() && line[i] != '`'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|')
                continue;
            cell += line[i];
        }
        commands.push_back(cell);
    }
    return commands;
}

// The page that teaches the script language names every command with the
// arguments the driver takes, in the driver's order, and nothing else.
TEST(AutomationVerbs, TheDocumentedCommandTableIsTheDriversTable)
{
    std::vector<std::string> driver;
    for (const AutomationDriver::Verb& verb : AutomationDriver::Verbs())
        driver.push_back(AutomationDriver::Usage(verb));
    EXPECT_EQ(DocumentedCommands(), driver);
}

// The scripts of docs/automation.md as written there.
std::vector<std::string> DocumentedExamples()
{
    const std::string text = ReadFile(std::string(ORVA_SOURCE_DIR) + "/docs/automation.md");
    std::vector<std::string> scripts;
    for (size_t at = text.find("```\n"); at != std::string::npos; at = text.find("```\n", at)) {
        const size_t end = text.find("```", at + 4);
        if (end == std::string::npos)
            break;
        scripts.push_back(text.substr(at + 4, end - at - 4));
        at = end + 3;
    }
    return scripts;
}

class DocumentedExample : public testing::TestWithParam<std::string> {};

// Each example runs as written, its files in /tmp moved into the sandbox.
TEST_P(DocumentedExample, RunsAsWritten)
{
    SimulatorRun sim;
    std::string script = GetParam();
    const std::string folder = sim.Home().string() + "/";
    for (size_t at = script.find("/tmp/"); at != std::string::npos; at = script.find("/tmp/", at + folder.size()))
        script.replace(at, 5, folder);
    EXPECT_EQ(sim.Run(script), 0) << script << sim.Output();
    EXPECT_EQ(sim.Output().find("automation:"), std::string::npos) << sim.Output();
}

INSTANTIATE_TEST_SUITE_P(AutomationPage, DocumentedExample, testing::ValuesIn(DocumentedExamples()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return "Example" + std::to_string(info.index + 1);
                         });

} // namespace
