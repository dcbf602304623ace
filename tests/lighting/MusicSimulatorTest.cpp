#include "lighting/PrivateSoundServer.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ControlLine(const std::string& dump, const std::string& control)
{
    std::istringstream lines(ReadFile(dump));
    for (std::string line; std::getline(lines, line);) {
        if (line.find(control) != std::string::npos)
            return line;
    }
    return "no " + control + " in " + dump;
}

// Level values (style, value) of the emulator's log.
std::vector<std::pair<int, int>> Levels(const std::string& log)
{
    std::vector<std::pair<int, int>> levels;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(" 07 23 45 67 89 ");
        if (at == std::string::npos)
            continue;
        std::istringstream bytes(line.substr(at + 16));
        std::string style, value;
        bytes >> style >> value;
        levels.emplace_back(std::stoi(style, nullptr, 16), std::stoi(value, nullptr, 16));
    }
    return levels;
}

// The whole program with the legacy emulated keyboard, on the lighting page
// with its music mode (the eighth entry of the shipped layout's list).
class MusicSimulator : public testing::Test {
protected:
    // Each run in a home of its own, as the chosen language is stored there;
    // "@/" in the steps stands for that home.
    int Run(std::string steps, const std::string& pulseServer, const std::string& locale = "en_US")
    {
        home_ = std::make_unique<TempFolder>();
        for (size_t at; (at = steps.find("@/")) != std::string::npos;)
            steps.replace(at, 2, home_->Path().string() + "/");
        std::ofstream(Home("script.txt")) << "idle\nchoose 46 3\nidle\nchoose 68 7\nidle\n" << steps;
        fs::create_directories(home_->Path() / "run");
        const std::vector<std::string> env = {
            "HOME=" + home_->Path().string(),
            "XDG_CONFIG_HOME=" + Home("config"),
            "XDG_DATA_HOME=" + Home("data"),
            "XDG_RUNTIME_DIR=" + Home("run"),
            "QT_QPA_PLATFORM=offscreen",
            "LC_ALL=" + locale + ".UTF-8",
            "PULSE_SERVER=" + pulseServer,
            "ORVA87_EMULATOR=legacy",
            "ORVA87_EMULATOR_LOG=" + Home("reports.log"),
            "ORVA87_AUTOMATION=" + Home("script.txt"),
        };
        const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "orva87-sim";
        Subprocess sim(program.string(), {}, env);
        return sim.Wait(60s);
    }

    std::string Home(const std::string& name) const { return *home_ / name; }

    std::unique_ptr<TempFolder> home_ = std::make_unique<TempFolder>();
};

TEST_F(MusicSimulator, WithoutASoundServerTheProgramWorksAndTheMusicControlsSaySo)
{
    struct Case {
        const char* locale;
        const char* said;
    };
    for (const Case& c : {Case{"en_US", "No sound output can be heard"}, Case{"zh_CN", "未能听到任何声音输出"}}) {
        SCOPED_TRACE(c.locale);
        const std::string steps = "wait 1500\ndump @/music.txt\nchoose 68 0\nidle\ndump @/static.txt\n";
        ASSERT_EQ(Run(steps, "unix:/nonexistent/no-server.sock", c.locale), 0);
        const std::string notice = ControlLine(Home("music.txt"), "id=1401 ");
        EXPECT_NE(notice.find(c.said), std::string::npos) << notice;
        EXPECT_NE(notice.find("visible=1"), std::string::npos) << notice;
        EXPECT_NE(ControlLine(Home("static.txt"), "id=1401 ").find("visible=0"), std::string::npos);
        EXPECT_TRUE(Levels(Home("reports.log")).empty());
        // The plain mode still reached the keyboard.
        EXPECT_NE(ReadFile(Home("reports.log")).find("set:legacy 07 FF FF 00"), std::string::npos);
    }
}

TEST_F(MusicSimulator, ATonePlayingOnTheDesktopReachesTheKeyboardAndThePicture)
{
    PrivateSoundServer server;
    if (!server.Start())
        GTEST_SKIP() << "pulseaudio cannot run here";
    ASSERT_TRUE(server.PlaySquareWave(12800, 20s));
    ASSERT_EQ(Run("wait 2000\ndump @/music.txt\n", server.Address()), 0);
    // The gain slider starts at 2.0: 12800 >> 8 = 50, sent as 100 in style 1.
    const auto levels = Levels(Home("reports.log"));
    EXPECT_GE(std::count(levels.begin(), levels.end(), std::make_pair(1, 100)), 20);
    const std::string picture = ControlLine(Home("music.txt"), "id=69 ");
    EXPECT_NE(picture.find("mode=104"), std::string::npos) << picture;
    EXPECT_EQ(picture.find("colours=[]"), std::string::npos) << picture;
    EXPECT_NE(ControlLine(Home("music.txt"), "id=1401 ").find("visible=0"), std::string::npos);
}

} // namespace
