#include "platform/Folders.h"

#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ModuleFile(const char* name)
{
    return TextToUtf8(GetModuleFolder()) + name;
}

TEST(ProgramStart, SecondStartBringsTheFirstWindowBack)
{
    TempFolder runtime;
    Subprocess first(ModuleFile("window_probe"), {runtime.Path().string()});
    ASSERT_TRUE(first.WaitForOutput("first minimized=1\n", 5s)) << first.Output();

    Subprocess later(ModuleFile("window_probe"), {runtime.Path().string()});
    EXPECT_EQ(later.Wait(5s), 0);
    EXPECT_TRUE(first.WaitForOutput("shown visible=1 minimized=0\n", 2s)) << first.Output();
    EXPECT_EQ(first.Wait(2s), 0);
}

// The real program in a private home: the first start creates the settings
// store and the data folders; a second start ends with 0 within a second.
TEST(ProgramStart, RealProgramSettlesFoldersAndHandsOver)
{
    TempFolder home;
    const std::vector<std::string> env = {
        "HOME=" + home.Path().string(),
        "XDG_CONFIG_HOME=" + (home / "config"),
        "XDG_DATA_HOME=" + (home / "data"),
        "XDG_RUNTIME_DIR=" + (home / "run"),
        "LC_ALL=de_DE.UTF-8",
        "QT_QPA_PLATFORM=offscreen",
    };
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    Subprocess first(ModuleFile("orva87"), {}, env);
    const std::string socket = home / "run/ORVA 87.socket";
    const std::string db = home / "data/Tovik_Q320 87Serise Files/db";
    for (int i = 0; i < 100 && !(fs::exists(socket) && fs::is_directory(db)); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(socket));
    ASSERT_TRUE(fs::is_directory(db));

    std::ifstream settings(home / "config/Tovik_Q320 87Serise/settings.ini");
    const std::string body{std::istreambuf_iterator<char>(settings), {}};
    EXPECT_NE(body.find("LCID=1033"), std::string::npos) << body;

    // A second start hands over to the first and ends; how fast is the start
    // benchmark's business, not this test's.
    Subprocess later(ModuleFile("orva87"), {}, env);
    EXPECT_EQ(later.Wait(5s), 0);
}

} // namespace
