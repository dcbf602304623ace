#include "lighting/PrivateSoundServer.h"
#include "support/SimulatorRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Level values (style, value) of the emulator's log.
std::vector<std::pair<int, int>> Levels(const std::vector<ReportLine>& log)
{
    std::vector<std::pair<int, int>> levels;
    for (const ReportLine& report : log) {
        const auto& b = report.bytes;
        if (b.size() >= 7 && b[0] == 0x07 && b[1] == 0x23 && b[2] == 0x45 && b[3] == 0x67 && b[4] == 0x89)
            levels.emplace_back(b[5], b[6]);
    }
    return levels;
}

// The whole program with the legacy emulated keyboard, on the lighting page
// with its music mode (the eighth entry of the shipped layout's list).
class MusicSimulator : public testing::Test {
protected:
    // Each run in a sandbox of its own, as the chosen language is stored
    // there; "@/" in the steps stands for that sandbox.
    int Run(std::string steps, const std::string& pulseServer, const std::string& locale = "en_US")
    {
        sim_ = std::make_unique<SimulatorRun>();
        for (size_t at; (at = steps.find("@/")) != std::string::npos;)
            steps.replace(at, 2, sim_->Home().string() + "/");
        SimulatorOptions options;
        options.locale = locale + ".UTF-8";
        options.environment = {"PULSE_SERVER=" + pulseServer};
        const int status = sim_->Run("idle\nchoose 46 3\nidle\nchoose 68 7\nidle\n" + steps, options);
        EXPECT_TRUE(status == 0) << sim_->Output();
        return status;
    }

    std::string ControlLine(const std::string& dump, const std::string& control) const
    {
        return sim_->DumpLine(dump, control);
    }

    std::unique_ptr<SimulatorRun> sim_;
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
        const std::string notice = ControlLine("music.txt", "id=1401 ");
        EXPECT_NE(notice.find(c.said), std::string::npos) << notice;
        EXPECT_NE(notice.find("visible=1"), std::string::npos) << notice;
        EXPECT_NE(ControlLine("static.txt", "id=1401 ").find("visible=0"), std::string::npos);
        EXPECT_TRUE(Levels(sim_->Reports()).empty());
        // The plain mode still reached the keyboard.
        EXPECT_NE(sim_->Read("reports.log").find("set:legacy 07 FF FF 00"), std::string::npos);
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
    const auto levels = Levels(sim_->Reports());
    EXPECT_GE(std::count(levels.begin(), levels.end(), std::make_pair(1, 100)), 20);
    const std::string picture = ControlLine("music.txt", "id=69 ");
    EXPECT_NE(picture.find("mode=104"), std::string::npos) << picture;
    EXPECT_EQ(picture.find("colours=[]"), std::string::npos) << picture;
    EXPECT_NE(ControlLine("music.txt", "id=1401 ").find("visible=0"), std::string::npos);
}

} // namespace
