// The whole program on Qt's Wayland platform under a real compositor
// (headless weston): every page, the popup windows and dialogs, the
// recorder's note and the close button where the desktop shows no tray.

#include "support/HeadlessCompositor.h"
#include "support/SimulatorRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Language {
    const char* name;
    const char* locale;
};

class WaylandSession : public testing::TestWithParam<Language> {
protected:
    // Whether the file is a picture: a PNG of some size.
    static bool IsPicture(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        char signature[8] = {};
        file.read(signature, sizeof signature);
        return file && std::string(signature + 1, 3) == "PNG" && fs::file_size(path) > 1000;
    }

    // Keeps the pictures where the test run collects them, to be looked at.
    void Keep(const SimulatorRun& sim, const std::string& name) const
    {
        const char* folder = std::getenv("ORVA_TEST_ARTIFACTS");
        if (!folder)
            return;
        std::error_code ignored;
        fs::copy_file(sim.Path(name), fs::path(folder) / ("wayland-" + std::string(GetParam().name) + "-" + name),
                      fs::copy_options::overwrite_existing, ignored);
    }
};

TEST_P(WaylandSession, EveryPageAndWindowShowsAndTheProgramEndsCleanly)
{
    HeadlessCompositor weston(HeadlessCompositor::Kind::Weston);
    if (!weston.Ready())
        GTEST_SKIP() << "no Wayland compositor: " << weston.Reason();
    SimulatorRun sim;
    std::vector<std::string> pictures;
    auto png = [&](const std::string& name, const std::string& title = "") {
        pictures.push_back(name);
        return "png " + sim.Path(name) + (title.empty() ? "" : " " + title) + "\n";
    };
    std::string script = "idle\n";
    // The home page (0) hides the tab bar until a keyboard is chosen: last.
    for (int page = 1; page < 5; ++page)
        script += "choose 46 " + std::to_string(page) + "\nidle\n" + png("page-" + std::to_string(page) + ".png");
    script += "choose 46 1\nidle\nkey 64 5 right\n" + png("key-menu.png", "Menu Window") +
              "menu 608\n" + png("custom-key.png", "CustomKeyDlg") + "dialog click 32\n";
    script += "notify 127 2\n" + png("message-box.png", "MessageBox") + "answer 2\n";
    // The recorder: started, its note; stopped with no key typed, the note
    // that says so.
    script += "choose 46 2\nclick 95\nclick 108\n" + png("recording.png") + "dump " + sim.Path("recording.txt") +
              "\nclick 109\n" + png("recorded-nothing.png") + "dump " + sim.Path("stopped.txt") + "\n";
    script += "choose 46 0\nidle\n" + png("page-0.png");
    // No tray here: "close to the tray" must leave the window reachable.
    script += "tray command 200\n" + png("close-prompt.png", "CloseWindowTipDlg") + "prompt 1\nclick 41\n" +
              "dump " + sim.Path("closed.txt") + "\nquit\n";

    SimulatorOptions options;
    options.emulator = "both";
    options.wayland = weston.Display();
    options.locale = GetParam().locale;
    ASSERT_EQ(sim.Run(script, options), 0) << sim.Output();
    EXPECT_EQ(sim.Output().find("Sanitizer"), std::string::npos) << sim.Output();
    EXPECT_EQ(sim.Output().find("runtime error"), std::string::npos) << sim.Output();
    for (const std::string& name : pictures) {
        EXPECT_TRUE(IsPicture(sim.Path(name))) << name;
        Keep(sim, name);
    }

    // The compositor gives no program the whole keyboard: the recorder says
    // it takes this window's keys only, and that it got none.
    const std::string note = "control MText id=140 ";
    EXPECT_NE(sim.DumpLine("recording.txt", note).find("visible=1"), std::string::npos)
        << sim.DumpLine("recording.txt", note);
    EXPECT_NE(sim.DumpLine("recording.txt", note).find("Alt+Tab"), std::string::npos);
    const std::string stopped = sim.DumpLine("stopped.txt", note);
    EXPECT_NE(stopped.find("visible=1"), std::string::npos) << stopped;
    EXPECT_NE(stopped, sim.DumpLine("recording.txt", note));
    // Minimised rather than hidden: no tray icon could bring it back.
    EXPECT_NE(sim.DumpLine("closed.txt", "window \"ORVA 87\"").find("visible=1"), std::string::npos)
        << sim.Read("closed.txt");
}

INSTANTIATE_TEST_SUITE_P(Languages, WaylandSession,
                         testing::Values(Language{"1033", "en_US.UTF-8"}, Language{"2052", "zh_CN.UTF-8"}),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

} // namespace
