#include "device/KeyboardFirmware.h"
#include "platform/Folders.h"

#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The legacy keyboard as the reports of the emulator's log leave it.
KeyboardState Replay(const std::string& log)
{
    KeyboardFirmware firmware(KeyboardGeneration::Legacy, 0x0100);
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string time, direction;
        words >> time >> direction;
        std::vector<uint8_t> bytes;
        for (std::string hex; words >> hex;)
            bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        if (direction == "set:legacy")
            firmware.OnFeatureReport(bytes);
        else if (direction == "out:legacy")
            firmware.OnOutputReport(bytes);
    }
    return firmware.State();
}

std::string Line(const std::string& dump, const std::string& start)
{
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(start) != std::string::npos)
            return line;
    }
    return "no " + start;
}

// The whole program: a macro is recorded on the macro page, then the key page
// puts a function, that macro and a shortcut on three keys through the
// picture, the picker, the key menu and the custom key dialog.
class KeyPageSimulator : public testing::TestWithParam<const char*> {};

TEST_P(KeyPageSimulator, FunctionMacroAndShortcutReachTheKeyboard)
{
    const std::string locale = GetParam();
    const bool english = locale.rfind("en", 0) == 0;
    const char* artifacts = std::getenv("ORVA_TEST_ARTIFACTS");
    auto png = [&](const std::string& name, const std::string& window = "") {
        if (!artifacts)
            return std::string();
        return "png " + std::string(artifacts) + "/sim-" + name + "-" + (english ? "1033" : "2052") + ".png"
            + (window.empty() ? "" : " " + window) + "\n";
    };
    TempFolder home;
    const std::string script = "idle\n"
                               "choose 46 2\n"
                               "click 95\n"
                               "click 108\n"
                               "press a\n"
                               "release a\n"
                               "click 109\n"
                               "choose 46 1\n"
                               "idle\n"
                               "key 64 4\n"
                               "pick 5\n"
                               "wait 100\n"
                               "idle\n"
                               "wait 100\n"
                               "key 64 5 right\n" +
                               png("key-menu", "Menu Window") +
                               "menu 608\n"
                               "wait 100\n"
                               "dialog choose 37 0\n" +
                               png("dialog-macro", "CustomKeyDlg") +
                               "dialog click 44\n"
                               "wait 100\n"
                               "idle\n"
                               "wait 100\n"
                               "key 64 6 right\n"
                               "menu 609\n"
                               "wait 100\n"
                               "dialog choose 37 9\n" +
                               png("dialog-shortcut", "CustomKeyDlg") +
                               "dialog click 44\n"
                               "wait 100\n"
                               "idle\n"
                               "wait 100\n"
                               "key 64 7\n"
                               "pick 238\n"
                               "wait 100\n"
                               "idle\n"
                               "wait 100\n"
                               "key 64 8\n"
                               "pick 224\n"
                               "wait 100\n"
                               "idle\n"
                               "wait 100\n" +
                               png("key-page") +
                               "dump " + (home / "keys.txt") + "\n"
                               "quit\n";
    std::ofstream(home / "script.txt") << script;
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    Subprocess sim(TextToUtf8(GetModuleFolder()) + "orva87-sim", {},
                   {"HOME=" + home.Path().string(), "XDG_CONFIG_HOME=" + (home / "config"),
                    "XDG_DATA_HOME=" + (home / "data"), "XDG_RUNTIME_DIR=" + (home / "run"),
                    "QT_QPA_PLATFORM=offscreen", "ORVA87_EMULATOR=legacy", "LANG=" + locale, "LC_ALL=" + locale,
                    "ORVA87_EMULATOR_LOG=" + (home / "reports.log"),
                    "ORVA87_AUTOMATION=" + (home / "script.txt")});
    ASSERT_EQ(sim.Wait(60s), 0) << sim.Output();

    const std::string dump = ReadFile(home / "keys.txt");
    EXPECT_NE(Line(dump, "picture 64 marked=").find("5:"), std::string::npos) << dump;
    if (english) {
    EXPECT_NE(Line(dump, "picture 64 marked=").find("4:\"Key function\"/\"B\""), std::string::npos) << dump;
    EXPECT_NE(Line(dump, "picture 64 marked=").find("6:\"Shortcut\"/\"Switch windows (Alt+Tab)\""),
              std::string::npos)
        << dump;
    }

    const KeyboardState state = Replay(ReadFile(home / "reports.log"));
    // Media functions and modifiers travel as their value bytes.
    ASSERT_EQ(state.remapTable.size(), 3u);
    EXPECT_EQ(state.remapTable[0].keyCode, 0x04);
    EXPECT_EQ(state.remapTable[0].value, 0x05);
    EXPECT_EQ(state.remapTable[1].keyCode, 0x07);
    EXPECT_EQ(state.remapTable[1].value, 238);
    EXPECT_EQ(state.remapTable[2].keyCode, 0x08);
    EXPECT_EQ(state.remapTable[2].value, 224);
    // The macro first, then the shortcut: Alt down, Tab down, Tab up, Alt up.
    EXPECT_EQ(state.macroSlots[0].keyCode, 0x05);
    ASSERT_FALSE(state.macroSlots[0].steps.empty());
    EXPECT_EQ(state.macroSlots[0].steps[0].usage, 0x04);
    EXPECT_EQ(state.macroSlots[1].keyCode, 0x06);
    ASSERT_EQ(state.macroSlots[1].steps.size(), 4u);
    EXPECT_EQ(state.macroSlots[1].steps[0].usage, 226);
    EXPECT_EQ(state.macroSlots[1].steps[1].usage, 43);
    EXPECT_EQ(state.macroSlots[2].keyCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyPageSimulator, testing::Values("en_US.UTF-8", "zh_CN.UTF-8"));

} // namespace
