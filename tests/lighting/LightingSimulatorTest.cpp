/*
 * Runs the whole program against emulated keyboards from a script and checks three results: the
 * per-key lighting reports the emulator logged, the rows saved in the model's profile database,
 * and control lines from dumps of the window. Each test builds a script of idle, choose, click,
 * key, slide, dump and quit steps and runs it through the fixture's SimulatorRun.
 * CustomLightReports then filters the report log, and SlotRows reads the saved database back. The
 * screenshot test makes its own SimulatorRun for each language and runs it twice, so the second
 * script sees the profile database the first one left.
 */
#include "store/ProfileDatabase.h"

#include "support/SimulatorRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The per-key lighting reports (07 12 34 56 78 ...) of the emulator's log,
// their first eight bytes each.
std::vector<Bytes> CustomLightReports(const std::vector<ReportLine>& log)
{
    // Keeps only the reports whose direction starts with "set:" and whose bytes 1 to 4 match; byte
    // 0 is not checked. Each kept report is cut to eight bytes, so comparing it with an expected
    // vector ignores any later bytes.
    std::vector<Bytes> reports;
    for (const ReportLine& report : log) {
        const Bytes& bytes = report.bytes;
        // rfind from position 0 only matches at the start, so this is a prefix test.
        if (report.direction.rfind("set:", 0) == 0 && bytes.size() >= 8 && bytes[1] == 0x12 && bytes[2] == 0x34
            && bytes[3] == 0x56 && bytes[4] == 0x78)
            reports.emplace_back(bytes.begin(), bytes.begin() + 8);
    }
    return reports;
}

// The whole program with emulated keyboards, driven by a script: the lighting
// page is reached through the tab bar as the user does.
class LightingSimulator : public testing::Test {
protected:
    // The locale is pinned to English so the dumped text matches the English literals the tests
    // search for.
    int Run(const std::string& script, const std::string& emulator = "legacy")
    {
        SimulatorOptions options;
        options.emulator = emulator;
        options.locale = "en_US.UTF-8";
        return sim_.Run(script, options);
    }

    std::string ControlLine(const std::string& dump, const std::string& control) const
    {
        return sim_.DumpLine(dump, control);
    }

    // Walks everything under the run's data folder and opens each file with this exact name. The
    // database is opened by the folder two levels above the file, with a trailing slash. Rows for
    // lightId from every matching file go into one vector, so the vector is empty when no such
    // file exists.
    std::vector<KeyLight> SlotRows(int lightId)
    {
        std::vector<KeyLight> rows;
        for (const auto& entry : fs::recursive_directory_iterator(sim_.Home() / "data")) {
            if (entry.path().filename() != "ORVA 87_V1_data.db")
                continue;
            ProfileDatabase db;
            if (db.OpenForModel(Utf8ToText(entry.path().parent_path().parent_path().string() + "/"), u"ORVA 87_V1"))
                db.ListKeyLights(lightId, rows);
        }
        return rows;
    }

    // Onto the lighting page, then the custom mode and the given slot.
    static std::string CustomModeOnSlot(int slot)
    {
        // Slot is appended as the third argument of control 75, and an idle step follows every
        // choice.
        return "idle\n"
               "choose 46 3\n"
               "idle\n"
               "choose 68 6\n"
               "idle\n"
               "choose 75 " + std::to_string(slot) + "\n"
               "idle\n";
    }

    // gtest builds a new fixture for each test, so each test starts from its own fresh
    // SimulatorRun.
    SimulatorRun sim_;
};

TEST_F(LightingSimulator, EditingSlotOneSendsFourReportsAndStoresEveryKey)
{
    // Click 76 opens the editing and the second click 76 closes it. In between, keys 0x04, 0x05
    // and 255 are pressed.
    const std::string script = CustomModeOnSlot(1) +
                               "click 76\n"
                               "key 69 0x04\n"
                               "key 69 0x05\n"
                               "key 69 255\n"
                               "click 76\n"
                               "dump " + sim_.Path("dump.txt") + "\n"
                               "quit\n";
    ASSERT_EQ(Run(script), 0);
    const std::vector<Bytes> reports = CustomLightReports(sim_.Reports());
    // Four reports come from five actions, and the value 255 does not appear as byte 5 in any of
    // them. The first report has byte 7 set, each key report has byte 6 set, and the closing 0xFE
    // report has byte 7 set again.
    const std::vector<Bytes> expected = {
        {0x07, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x01},
        {0x07, 0x12, 0x34, 0x56, 0x78, 0x04, 0x01, 0x00},
        {0x07, 0x12, 0x34, 0x56, 0x78, 0x05, 0x01, 0x00},
        {0x07, 0x12, 0x34, 0x56, 0x78, 0xFE, 0x00, 0x01},
    };
    EXPECT_EQ(reports, expected);
    // These tests pair slot 1 with light id 129 and slot 0 with 128.
    const std::vector<KeyLight> rows = SlotRows(129);
    EXPECT_EQ(rows.size(), 87u) << "one row for every key of the picture";
    // A row must be lit exactly when its key is 0x04 or 0x05. The key code is printed on failure.
    for (const KeyLight& row : rows)
        EXPECT_EQ(row.key_rgb != 0, row.key_code == 0x04 || row.key_code == 0x05) << row.key_code;
    EXPECT_NE(ControlLine("dump.txt", "id=69 ").find("colours=[0x04:FF00B4FF,0x05:FF00B4FF]"), std::string::npos)
        << ControlLine("dump.txt", "id=69 ");
}

TEST_F(LightingSimulator, AKeyClickedDarkAndLeavingThePageEndTheEditing)
{
    // Pressing 0x04 a second time turns it dark. Leaving the page through control 46 then takes
    // the place of the second click 76.
    const std::string script = CustomModeOnSlot(0) +
                               "click 76\n"
                               "key 69 0x04\n"
                               "key 69 0x04\n"
                               "choose 46 1\n"
                               "idle\n"
                               "quit\n";
    ASSERT_EQ(Run(script), 0);
    const std::vector<Bytes> reports = CustomLightReports(sim_.Reports());
    // ASSERT rather than EXPECT, so the indexing below never runs on a shorter vector.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[1][6], 0x01);
    // The second press of 0x04 sends byte 6 as 0x00, where the first press sent 0x01.
    EXPECT_EQ(reports[2], (Bytes{0x07, 0x12, 0x34, 0x56, 0x78, 0x04, 0x00, 0x00}));
    // Here the closing 0xFE report has byte 7 as 0x00, while the closing click in the first test
    // gave 0x01.
    EXPECT_EQ(reports[3], (Bytes{0x07, 0x12, 0x34, 0x56, 0x78, 0xFE, 0x00, 0x00}));
    // Slot 0 ends with no lit keys, because its only key was turned dark again.
    for (const KeyLight& row : SlotRows(128))
        EXPECT_EQ(row.key_rgb, 0);
}

TEST_F(LightingSimulator, ASlotChoiceOnTheFramedKeyboardSendsAndPaintsNothing)
{
    const std::string script = "idle\n"
                               "choose 46 3\n"
                               "idle\n"
                               "dump " + sim_.Path("before.txt") + "\n"
                               "choose 75 2\n"
                               "dump " + sim_.Path("after.txt") + "\n"
                               "slide 72 1\n"
                               "idle\n"
                               "quit\n";
    ASSERT_EQ(Run(script, "framed"), 0);
    // The raw log text is read after the run has finished. The framed output line is searched for
    // in this text, because CustomLightReports only looks at the parsed reports.
    const std::string log = sim_.Read("reports.log");
    EXPECT_TRUE(CustomLightReports(sim_.Reports()).empty());
    // Choosing slot 2 on the framed keyboard must leave control 69's dump line exactly as it was
    // before the choice.
    EXPECT_EQ(ControlLine("after.txt", "id=69 "), ControlLine("before.txt", "id=69 "));
    // The slider still reaches the keyboard, in the framed form.
    EXPECT_NE(log.find("out:framed 00 BB AA 99 88 AA"), std::string::npos);
    EXPECT_NE(ControlLine("after.txt", "id=68 ").find("items=[\"Static\""), std::string::npos);
}

// The whole window in both languages: a built-in effect with its sliders,
// the custom mode while keys are being lit, and the framed keyboard's list.
TEST_F(LightingSimulator, ScreenshotsOfTheWholeWindowInBothLanguages)
{
    const char* artifacts = std::getenv("ORVA_TEST_ARTIFACTS");
    // The test is skipped unless ORVA_TEST_ARTIFACTS names a folder for the pictures.
    if (!artifacts)
        GTEST_SKIP() << "no artifacts folder";
    for (const auto& [locale, language] : {std::pair{"en_US.UTF-8", "en"}, std::pair{"zh_CN.UTF-8", "zh"}}) {
        // A user of each language, with a profile database of its own.
        SimulatorRun user;
        SimulatorOptions options;
        options.emulator = "both";
        options.locale = locale;
        const std::string prefix = std::string(artifacts) + "/lighting-window-";
        const std::string legacy = "idle\n"
                                   "choose 46 3\n"
                                   "idle\n"
                                   "choose 68 2\n"
                                   "idle\n"
                                   "wait 600\n"
                                   "png " + prefix + "effect-" + language + ".png\n"
                                   "choose 68 6\n"
                                   "idle\n"
                                   "click 76\n"
                                   "key 69 0x1A\nkey 69 0x04\nkey 69 0x16\nkey 69 0x07\nkey 69 0x2C\n"
                                   "png " + prefix + "custom-" + language + ".png\n"
                                   "click 76\n"
                                   "quit\n";
        // EXPECT keeps going after a failed run, so the second script and the file checks still
        // run. The program's output is printed to help diagnose the failure.
        EXPECT_EQ(user.Run(legacy, options), 0) << user.Output();
        // The same profile database, now with the framed keyboard chosen.
        const std::string framed = "idle\n"
                                   "choose 53 1\n"
                                   "idle\n"
                                   "choose 46 3\n"
                                   "idle\n"
                                   "choose 68 4\n"
                                   "idle\n"
                                   "wait 600\n"
                                   "dump " + user.Path("framed.txt") + "\n"
                                   "png " + prefix + "framed-" + language + ".png\n"
                                   "quit\n";
        // The wait 600 before each png gives the effect time to show before the window is
        // captured.
        EXPECT_EQ(user.Run(framed, options), 0) << user.Output();
        EXPECT_NE(user.DumpLine("framed.txt", "id=68 ").find("sel=4"), std::string::npos)
            << user.DumpLine("framed.txt", "id=68 ");
        // All three pictures for this language must exist under the artifacts prefix.
        for (const char* shot : {"effect-", "custom-", "framed-"})
            EXPECT_TRUE(fs::exists(prefix + shot + language + ".png")) << shot << language;
    }
}

} // namespace
