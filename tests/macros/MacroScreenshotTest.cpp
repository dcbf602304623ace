/*
 * Fills the macro page with one recorded macro and two plain macros, once per language, and saves
 * a picture of the page and one of the list's popup menu. Menu pictures go to the folder named by
 * ORVA_TEST_ARTIFACTS; without that variable, SaveWithMenu returns an empty path.
 */
#include "MacroPageSupport.h"

#include "macros/MacroModel.h"
#include "store/ProfileDatabase.h"
#include "ui/MenuWnd.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace macro_ids;

// Ctrl, Shift and S are pressed and then released in reverse order, with varied delays so the
// delay column shows distinct values.
const std::vector<MacroStepEntry> kRecorded = {
    {u"L_Ctrl", kStepPressed, 162, 48},  {u"L_Shift", kStepPressed, 160, 61}, {u"S", kStepPressed, 83, 95},
    {u"S", kStepReleased, 83, 33},       {u"L_Shift", kStepReleased, 160, 12}, {u"L_Ctrl", kStepReleased, 162, 0},
};

// The window with the open popup menu drawn where it lies on the screen.
std::string SaveWithMenu(PageHarness& harness, MenuWnd& menu, const std::string& name)
{
    const char* folder = std::getenv("ORVA_TEST_ARTIFACTS");
    if (!folder)
        return {};
    // The menu is its own window, so its grab is painted into the window's picture at its offset
    // from the window's top-left corner.
    QPixmap picture = harness.Window().GetWidget()->grab();
    const MRect window = harness.Window().GetWindowRect();
    const MRect at = menu.GetWindowRect();
    QPainter painter(&picture);
    painter.drawPixmap(at.left - window.left, at.top - window.top, menu.GetWidget()->grab());
    painter.end();
    const std::string path = std::string(folder) + "/" + name + ".png";
    // An empty string means no picture was saved.
    return picture.save(QString::fromStdString(path)) ? path : std::string();
}

class MacroScreenshots : public testing::TestWithParam<int32_t> {};

TEST_P(MacroScreenshots, PageWithARecordedMacroAndTheListMenu)
{
    const int32_t language = GetParam();
    MacroPageFixture f(language);
    // 2052 picks the Chinese names for the two extra macros; the first is stored as "Macro 1" in
    // both runs.
    const bool chinese = language == 2052;
    MacroInfo info;
    info.name = u"Macro 1";
    info.play_times = 3;
    info.delay_type = 1;
    const int32_t id = f.harness.Profiles().AddMacroFull(info);
    SaveMacroSteps(f.harness.Profiles(), id, kRecorded);
    f.harness.Profiles().AddMacro(chinese ? u"宏 2" : u"Macro 2");
    f.harness.Profiles().AddMacro(chinese ? u"复制粘贴" : u"Copy and paste");
    f.harness.Links().fillMacroList();
    // Selecting the third step puts a highlighted row in the picture.
    f.Steps().PerformClickItem(2);
    const std::string suffix = "-" + std::to_string(language);
    EXPECT_FALSE(f.harness.Screenshot("macro-page" + suffix).empty());

    f.List().PerformRightClick(60, 16);
    auto* menu = dynamic_cast<MenuWnd*>(MWindow::FindByTitle(u"Menu Window"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsWindowVisible());
    EXPECT_FALSE(SaveWithMenu(f.harness, *menu, "macro-list-menu" + suffix).empty());
    menu->Close();
}

INSTANTIATE_TEST_SUITE_P(Languages, MacroScreenshots, testing::Values(1033, 2052));

} // namespace
