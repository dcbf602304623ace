#include "support/SimulatorRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The pages after home by their tab index, the order a user finds them in.
struct PageStep {
    const char* name;
    int tab;
};
constexpr PageStep kPages[] = {{"keys", 1}, {"macros", 2}, {"lighting", 3}, {"settings", 4}};

// Something that changes what the pages show while some of them may not have
// been built yet.
struct PageEvent {
    const char* name;
    const char* script;
};

// The main window's lines of a dump, sorted: the controls of a page built
// late come later in the window's list than those of a page built at start.
// Other windows (the wait dialog a run happened to open) are left out.
std::vector<std::string> MainWindowLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool mainWindow = false;
    for (std::string line; std::getline(in, line);) {
        const bool window = line.rfind("window ", 0) == 0;
        if (window)
            mainWindow = line.rfind("window \"ORVA 87\"", 0) == 0;
        if (mainWindow || (!window && line.rfind("  ", 0) != 0))
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The lines of one dump that the other lacks, marked < and >.
std::string Differences(const std::vector<std::string>& late, const std::vector<std::string>& early)
{
    std::vector<std::string> onlyLate;
    std::vector<std::string> onlyEarly;
    std::set_difference(late.begin(), late.end(), early.begin(), early.end(), std::back_inserter(onlyLate));
    std::set_difference(early.begin(), early.end(), late.begin(), late.end(), std::back_inserter(onlyEarly));
    std::string out;
    for (const std::string& line : onlyLate)
        out += "< " + line + "\n";
    for (const std::string& line : onlyEarly)
        out += "> " + line + "\n";
    return out;
}

class PageFirstShow : public testing::TestWithParam<PageEvent> {
protected:
    // Runs the event, then shows each page and dumps the window; with
    // builtAtStart every page was built with the window.
    void RunShowingPages(SimulatorRun& sim, bool builtAtStart)
    {
        std::string script = "idle\n";
        script += GetParam().script;
        for (const PageStep& page : kPages) {
            script += "choose 46 " + std::to_string(page.tab) + "\nidle\n";
            script += "dump " + sim.Path(std::string(page.name) + ".txt") + "\n";
        }
        script += "quit\n";
        SimulatorOptions options;
        options.emulator = "legacy";
        if (builtAtStart)
            options.environment.push_back("ORVA87_PAGES=start");
        ASSERT_EQ(sim.Run(script, options), 0) << sim.Output();
    }
};

// A page shown for the first time after the event shows what a page built
// at start and shown again after it shows.
TEST_P(PageFirstShow, ShowsWhatAPageBuiltAtStartShows)
{
    SimulatorRun early;
    SimulatorRun late;
    RunShowingPages(early, true);
    RunShowingPages(late, false);
    for (const PageStep& page : kPages) {
        const std::string name = std::string(page.name) + ".txt";
        EXPECT_EQ(Differences(MainWindowLines(late.Read(name)), MainWindowLines(early.Read(name))), "")
            << GetParam().name << ", " << page.name << " (< built late, > built at start)";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, PageFirstShow,
    testing::Values(PageEvent{"KeyboardArrived", "unplug legacy\ntask 3\nidle\nplug legacy\ntask 2\nidle 5000\n"},
                    PageEvent{"LanguageChanged", "choose 124 0\nidle\n"},
                    PageEvent{"FactoryReset", "notify 127 2\nanswer 1\nidle\n"}),
    [](const testing::TestParamInfo<PageEvent>& info) { return std::string(info.param.name); });

} // namespace
