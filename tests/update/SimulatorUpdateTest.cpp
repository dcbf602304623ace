#include "base/Text.h"
#include "platform/ProductNames.h"
#include "support/SimulatorRun.h"
#include "support/TempFolder.h"
#include "update/FileTree.h"
#include "update/LocalHttpServer.h"
#include "update/ModuleFolder.h"
#include "update/ZipWriter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The whole program against a local server: the software check two seconds
// after the start finds a newer version, the package is fetched, unpacked
// and its program started, and the process ends with status 0 on its own,
// long before its automation script would have ended it (with status 2).
TEST(SimulatorUpdate, TheProgramStartsThePackageAndEndsWithStatusZero)
{
    TempFolder served;
    TempFolder run;
    fs::create_directories(served.Path() / "kb");
    std::ofstream(served.Path() / "kb" / "version") << "9.1.0";
    WriteBytes((served.Path() / "kb" / "Keyboard-Software-9.1.0.zip").string(),
               BuildZip({UnixFile("Keyboard-Software-9.1.0.exe",
                                  "#!/bin/sh\necho started > \"$(dirname \"$0\")/installer-ran\"\n", 0755),
                         UnixFile("../../escape.txt", "x")}));
    LocalHttpServer server(served.Path().string());
    ASSERT_TRUE(server.Running());

    const fs::path module = run.Path() / "module";
    MakeModuleFolder(module, server.Url("/kb/"), server.Url("/slow/"));
    // The check, the download and the unpacking take their real time; a
    // program still running after it ends with status 2.
    SimulatorRun sim;
    SimulatorOptions options;
    options.program = (module / "orva87-sim").string();
    options.environment = {"no_proxy=*", "NO_PROXY=*"};
    EXPECT_EQ(sim.Run("end-within 20000\n", options), 0) << sim.Output();

    const fs::path data = sim.Home() / "data";
    const fs::path temp = data / (TextToUtf8(kBrandFolderWord) + " Files") / "temp";
    EXPECT_EQ(ListBelow(temp), (std::set<std::string>{"Keyboard-Software-9.1.0.exe", "escape.txt", "installer-ran"}));
    EXPECT_FALSE(fs::exists(sim.Home() / "escape.txt"));
    EXPECT_FALSE(fs::exists(data / "escape.txt"));
}

// An update check waits on a server that never answers: the software check
// two seconds after the start, the firmware check three seconds after the
// keyboard is chosen. The window stays the user's meanwhile (a page chosen
// then shows at once instead of after the check), and the close ends the
// check.
TEST(SimulatorUpdate, ASilentServerLeavesTheWindowUsable)
{
    struct Case {
        const char* check;
        const char* softwareBase;
        const char* firmwareBase;
    };
    for (const Case& c : {Case{"software", "/silent/", "/slow/"}, Case{"firmware", "/slow/", "/silent/"}}) {
        SCOPED_TRACE(c.check);
        TempFolder served;
        LocalHttpServer server(served.Path().string());
        ASSERT_TRUE(server.Running());
        SimulatorRun sim;
        const fs::path module = sim.Home() / "module";
        MakeModuleFolder(module, server.Url(c.softwareBase), server.Url(c.firmwareBase));
        SimulatorOptions options;
        options.program = (module / "orva87-sim").string();
        options.environment = {"no_proxy=*", "NO_PROXY=*"};
        const std::string script = "await " + (served.Path() / "silent-asked").string() + " 20000\n"
                                   "choose 46 3\n"
                                   "dump " + sim.Path("during.txt") + "\n"
                                   "quit\n";
        EXPECT_EQ(sim.Run(script, options), 0) << sim.Output();
        EXPECT_NE(sim.DumpLine("during.txt", " id=46 ").find(" sel=3 "), std::string::npos)
            << sim.DumpLine("during.txt", " id=46 ");
    }
}

} // namespace
