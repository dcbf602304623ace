#include "platform/Folders.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The whole program with the legacy keyboard: the device-ready task fills the
// list, a choice uploads the key map, and the automation renames in place.
TEST(ProfileSimulator, ChoosingUploadsAndEditRenamesInPlace)
{
    TempFolder home;
    const std::string script = "idle\n"
                               "wait 200\n"
                               "idle\n"
                               "dump " + (home / "loaded.txt") + "\n"
                               "choose 63 1\n"
                               "idle\n"
                               "edit 63 Work \"<&>\" keys\n"
                               "wait 100\n"
                               "dump " + (home / "renamed.txt") + "\n"
                               "quit\n";
    std::ofstream(home / "script.txt") << script;
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    Subprocess sim(TextToUtf8(GetModuleFolder()) + "orva87-sim", {},
                   {"HOME=" + home.Path().string(), "XDG_CONFIG_HOME=" + (home / "config"),
                    "XDG_DATA_HOME=" + (home / "data"), "XDG_RUNTIME_DIR=" + (home / "run"),
                    "QT_QPA_PLATFORM=offscreen", "ORVA87_EMULATOR=legacy",
                    "ORVA87_EMULATOR_LOG=" + (home / "reports.log"),
                    "ORVA87_AUTOMATION=" + (home / "script.txt")});
    ASSERT_EQ(sim.Wait(60s), 0) << sim.Output();

    EXPECT_NE(ReadFile(home / "loaded.txt")
                  .find("id=63 text=\"\" visible=1 enabled=1 rect=60,90,260,719 sel=0 "
                        "items=[\"Profile 1\",\"Profile 2\",\"Profile 3\"]"),
              std::string::npos)
        << ReadFile(home / "loaded.txt");
    const std::string renamed = ReadFile(home / "renamed.txt");
    EXPECT_NE(renamed.find("sel=1 items=[\"Profile 1\",\"Work \\\"<&>\\\" keys\",\"Profile 3\"]"), std::string::npos)
        << renamed;
    EXPECT_NE(renamed.find("picture 64 marked=[]"), std::string::npos) << renamed;

    const std::string reports = ReadFile(home / "reports.log");
    EXPECT_EQ(Count(reports, "set:legacy 07 01 23 45 67 "), 1u) << reports;
    EXPECT_EQ(Count(reports, "set:legacy 07 88 "), 16u);
    EXPECT_EQ(Count(reports, "set:legacy 07 FE DC BA 00 "), 1u);
}

} // namespace
