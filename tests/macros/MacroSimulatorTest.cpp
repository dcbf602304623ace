/*
 * Runs the page in the simulator with scripts built by MacroSimulator.h, then reads control lines
 * from the dump. It checks the list after rename, import and menu copy, and the recorded steps
 * with their delays; a second test checks that faulty scripts are reported.
 */
#include "MacroSimulator.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(MacroSimulator, AScriptRecordsRenamesExportsImportsAndCopies)
{
    SimulatorRun sim;
    std::filesystem::create_directories(sim.Path("my files 宏"));
    // The keys include a repeated press of a, a volume media key, and right Shift. The dump
    // expects one press of A, no media step, and R_Shift kept apart from L_Shift.
    const std::string keys = "press Shift_L\npress a\npress a\nrelease a\nrelease Shift_L\n"
                             "press XF86AudioRaiseVolume\nrelease XF86AudioRaiseVolume\npress Shift_R\nrelease Shift_R\n";
    ASSERT_EQ(sim.Run(RecordingScript(sim, keys)), 0) << sim.Output();
    const std::string list = ControlLine(sim, "dump.txt", 85);
    EXPECT_NE(list.find("sel=0 items=[\"Jump & Run\",\"jump\",\"Jump & Run - 1\"]"), std::string::npos) << list;
    const std::string steps = ControlLine(sim, "dump.txt", 120);
    EXPECT_NE(steps.find("records=[(\"L_Shift\",2,160,"), std::string::npos) << steps;
    // The 250 comes from the script's edit of the step list, which sets the pause of row 1, A's
    // press.
    EXPECT_NE(steps.find("(\"A\",2,65,250),(\"A\",3,65,"), std::string::npos) << steps;
    EXPECT_NE(steps.find("(\"R_Shift\",2,161,"), std::string::npos) << steps;
    EXPECT_NE(steps.find("(\"R_Shift\",3,161,0)]"), std::string::npos) << steps;
    EXPECT_TRUE(std::filesystem::exists(sim.Path("my files 宏/jump.v1.xml")));
}

TEST(MacroSimulator, ScriptMistakesAreReported)
{
    // No file dialog, no menu, no such key, no entry to edit, no text field.
    const char* scripts[] = {"idle\nfile /tmp/x.xml\n", "idle\nmenu 610\n", "idle\npress NoSuchKey\n",
                             "idle\nedit 85 x\n", "idle\nedit 46 x\n"};
    // Each faulty script must make Run return 2.
    for (const char* script : scripts) {
        SimulatorRun sim;
        EXPECT_EQ(sim.Run(script), 2) << script;
    }
}

} // namespace
