#include "KeySimulatorSupport.h"

#include <gtest/gtest.h>


namespace {

// The whole program: a macro is recorded on the macro page, then the key page
// puts a function, that macro and a shortcut on three keys through the
// picture, the picker, the key menu and the custom key dialog.
class KeyPageSimulator : public testing::TestWithParam<const char*> {};

TEST_P(KeyPageSimulator, FunctionMacroAndShortcutReachTheKeyboard)
{
    const std::string locale = GetParam();
    const bool english = locale.rfind("en", 0) == 0;
    auto png = [&](const std::string& name, const std::string& window = "") { return PngLine(locale, name, window); };
    // No line waits: each command has done what it caused before the next.
    SimulatorRun sim;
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
                               "idle\n"
                               "key 64 5 right\n" +
                               png("key-menu", "Menu Window") +
                               "dump " + sim.Path("menu.txt") + "\n"
                               "menu 608\n"
                               "dialog choose 37 0\n" +
                               png("dialog-macro", "CustomKeyDlg") +
                               "dialog click 44\n"
                               "idle\n"
                               "key 64 6 right\n"
                               "menu 609\n"
                               "dialog choose 37 9\n" +
                               png("dialog-shortcut", "CustomKeyDlg") +
                               "dialog click 44\n"
                               "idle\n"
                               "key 64 7\n"
                               "pick 238\n"
                               "idle\n"
                               "key 64 8\n"
                               "pick 224\n"
                               "idle\n" +
                               png("key-page") +
                               "dump " + sim.Path("keys.txt") + "\n"
                               "quit\n";
    SimulatorOptions options;
    options.locale = locale;
    ASSERT_EQ(sim.Run(script, options), 0) << sim.Output();

    // The open key menu and the picker's groups are in the dumps.
    const std::string menu = sim.Read("menu.txt");
    for (const char* command : {"command=606", "command=608", "command=609"})
        EXPECT_NE(menu.find(command), std::string::npos) << command << "\n" << menu;
    EXPECT_NE(sim.DumpLine("keys.txt", " id=66 ").find(" groups=[(\""), std::string::npos)
        << sim.DumpLine("keys.txt", " id=66 ");
    const std::string dump = sim.Read("keys.txt");
    const std::string marked = LineWith(dump, "picture 64 marked=");
    EXPECT_NE(marked.find("5:"), std::string::npos) << dump;
    if (english) {
        EXPECT_NE(marked.find("4:\"Key function\"/\"B\""), std::string::npos) << dump;
        EXPECT_NE(marked.find("6:\"Shortcut\"/\"Switch windows (Alt+Tab)\""), std::string::npos) << dump;
    }

    const KeyboardState state = ReplayLegacy(sim.Reports());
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
