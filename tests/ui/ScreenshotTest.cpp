/*
 * Builds a dialog holding one of each simple control in the states a user meets (selected,
 * checked, disabled, hovered, pressed), grabs it as an image and saves it as a test artifact.
 * BuildGallery is handed to RecordingDialog as its UI builder, so it runs while the dialog is
 * created. The test then shows the window and pumps events for a fixed time. It checks the grab's
 * size before writing the image to a folder.
 */
#include "UiTestSupport.h"

#include "ui/CArea.h"
#include "ui/CCheckButton.h"
#include "ui/CGifPicture.h"
#include "ui/CImageButton.h"
#include "ui/CRadioButton.h"
#include "ui/DListBox.h"
#include "ui/MButton.h"
#include "ui/MComboBox.h"
#include "ui/MEdit.h"
#include "ui/MPicture.h"
#include "ui/MSlider.h"
#include "ui/MTabCtrl.h"
#include "ui/MText.h"
#include "ui/QtText.h"

#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Every simple control, without skin images, in the states a user meets.
void BuildGallery(RecordingDialog& d)
{
    // Control rectangles are left, top, right, bottom in dialog coordinates; this header spans the
    // whole 760-pixel width.
    auto* header = d.CreateControl<CArea>(35, {1, 1, 759, 50});
    header->SetTransparent(20, 20, MakeRgb(55, 55, 55));
    auto* title = d.CreateControl<MText>(38, {230, 10, 530, 40}, u"ORVA 87");
    title->SetAlignment(MControlFont::kAlignCenter);
    title->SetFontSize(16);
    title->SetBold(true);
    d.CreateControl<CImageButton>(41, {720, 15, 740, 35})->SetImage(u"main_sysbtn_close.png", 4);
    d.CreateControl<CImageButton>(42, {690, 15, 710, 35})->SetImage(u"main_sysbtn_min.png", 4);
    d.CreateControl<CImageButton>(44, {660, 15, 680, 35})->SetImage(u"main_sysbtn_website.png", 4);

    auto* tabs = d.CreateControl<MTabCtrl>(46, {1, 60, 61, 459});
    const Text tabNames[] = {u"主页", u"Keys", u"Macro", u"Light"};
    // The four tabs get no page attached (nullptr), and the second is selected so that selected
    // and unselected faces both show.
    for (int i = 0; i < 4; ++i)
        tabs->InsertItem(i, tabNames[i], u"icon\\tab_home.png", nullptr);
    tabs->SetSelectItem(1);

    d.CreateControl<CArea>(62, {70, 90, 270, 450});
    auto* list = d.CreateControl<DListBox>(63, {70, 90, 270, 450});
    // Mixed-script names and one name longer than the 200-pixel column show how the list draws
    // them.
    for (const char16_t* name : {u"Default profile", u"FPS 游戏配置", u"Office", u"A very long profile name that does not fit"})
        list->AddString(name, 0);
    list->SetCurSel(1);
    const int x0 = 70;
    // Six 20-pixel buttons sit above the list, 30 pixels apart from x0: button i spans x0+30i to
    // x0+30i+20, so the last one (i=5) runs from 220 to 240, inside the list's right edge at 270.
    for (int i = 0; i < 6; ++i) {
        static const Text icons[] = {u"imgbtn_add.png", u"imgbtn_del.png", u"imgbtn_edit.png",
                                     u"imgbtn_reset.png", u"imgbtn_import.png", u"imgbtn_export.png"};
        d.CreateControl<CImageButton>(56 + i, {x0 + 30 * i, 65, x0 + 30 * i + 20, 85})->SetImage(icons[i], 4);
    }

    d.CreateControl<MText>(123, {290, 60, 450, 90}, u"Language 语言");
    auto* combo = d.CreateControl<MComboBox>(124, {290, 90, 500, 126});
    // Each entry carries a data value, and SelectData picks the entry by that value rather than by
    // position.
    combo->AddString(u"Chinese(简体中文)", 2052);
    combo->AddString(u"English", 1033);
    combo->SelectData(2052);
    d.CreateControl<CCheckButton>(125, {290, 136, 500, 166}, u"Start with the system")->SetCheck(1);
    d.CreateControl<CCheckButton>(126, {290, 166, 500, 196}, u"Not checked");
    for (int i = 0; i < 3; ++i) {
        static const Text texts[] = {u"Hide to the tray 最小化", u"Exit the program", u"Disabled choice"};
        // Three rows 30 pixels apart from y=200 share one group name; the radio with id 31 is
        // checked afterwards through a lookup by id.
        auto* radio = d.CreateControl<CRadioButton>(31 + i, {290, 200 + 30 * i, 500, 230 + 30 * i}, texts[i]);
        radio->SetGroupName(u"exit_mode");
        if (i == 2)
            radio->SetEnabled(false);
    }
    d.FindControl<CRadioButton>(31)->SetCheck(1);
    d.CreateControl<MButton>(127, {290, 300, 400, 336}, u"Apply");
    auto* disabled = d.CreateControl<MButton>(128, {410, 300, 520, 336}, u"Disabled");
    disabled->SetEnabled(false);
    auto* multi = d.CreateControl<MText>(34, {290, 350, 520, 410},
                                         u"A message of several lines stays inside its area and wraps.");
    multi->SetMultiLine(true);
    multi->SetAlignment(MControlFont::kAlignCenter);
    // Hover and pressed faces, as the mouse leaves them.
    auto* hover = d.CreateControl<MButton>(129, {290, 415, 400, 450}, u"Hover");
    // The events go straight to the widgets with sendEvent, so no real mouse is needed; no leave
    // or release follows, so both faces last until the grab.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(hover->GetWidget(), &enter);
    auto* pressed = d.CreateControl<MButton>(130, {410, 415, 520, 450}, u"Pressed");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pressed->GetWidget(), &press);
    d.CreateControl<MPicture>(40, {700, 400, 748, 448})->SetImage(u"logo\\logo.png");

    d.CreateControl<MText>(71, {540, 60, 700, 90}, u"Brightness");
    auto* brightness = d.CreateControl<MSlider>(72, {540, 90, 740, 120});
    // Both sliders use a 0 to 4 range; one sits at 3, and the disabled one at 1.
    brightness->SetRange(0, 4);
    brightness->SetPos(3);
    auto* speed = d.CreateControl<MSlider>(74, {540, 125, 740, 155});
    speed->SetRange(0, 4);
    speed->SetPos(1);
    speed->SetEnabled(false);
    d.CreateControl<MText>(102, {540, 170, 650, 200}, u"Play times");
    auto* times = d.CreateControl<MEdit>(101, {660, 170, 720, 200}, u"1");
    // The play-times edit takes digits only and at most 2 characters; the gap edit next to it is
    // disabled.
    times->SetNumberOnly(true);
    times->SetLimitText(2);
    auto* gap = d.CreateControl<MEdit>(106, {660, 210, 720, 240}, u"10");
    gap->SetEnabled(false);
    d.CreateControl<MText>(107, {540, 210, 650, 240}, u"Gap (ms)");
    auto* spinner = d.CreateControl<CGifPicture>(30, {590, 260, 692, 362});
    spinner->SetImage(u"loading.gif");
    spinner->SetRunState(1, 0);
    spinner->AddMTimer();
}

TEST(Screenshot, DialogWithEverySimpleControl)
{
    RecordingDialog dlg;
    dlg.buildUi = BuildGallery;
    ASSERT_TRUE(dlg.CreateAt(760, 460));
    dlg.ShowWindow(kSwShow);
    // The predicate never holds, so this only pumps events for 150 ms, which lets the window lay
    // out and paint before the grab.
    PumpUntil([] { return false; }, 150);
    // The grab must have exactly the 760 by 460 size passed to CreateAt.
    const QImage shot = dlg.GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(760, 460));

    // Tests run in the build tree's bin folder; its artifacts folder is the default.
    QString folder = qEnvironmentVariable("ORVA_TEST_ARTIFACTS");
    // An empty variable falls back to an artifacts folder beside the current one; mkpath also
    // succeeds when the folder already exists.
    if (folder.isEmpty())
        folder = QDir::current().absoluteFilePath(QStringLiteral("../artifacts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/ui-controls.png")));
}

} // namespace
