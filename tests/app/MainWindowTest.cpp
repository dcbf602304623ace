/*
 * Drives the real main window through ControllerFixture against emulated keyboards and checks its
 * layout, captions, settings page, message boxes, update markers and screenshots; a separate test
 * checks the shipped skin's images. Each test starts the window with Start, which takes the names
 * of keyboards to plug and optionally a language id, and ends it with Stop. Loops unplug keyboards
 * after Stop so the next case starts with only its own. Controls are found by numeric id through
 * Control and FindControl, and expected captions come from TextOf. The fixture's shell_, settings_
 * and autostart_ record what the window opened, stored and enabled.
 */
#include "pagekit/CUIMessageBox.h"
#include "ui/CCheckButton.h"
#include "ui/MComboBox.h"
#include "ui/QtText.h"
#include "ui/Theme.h"
#include "ui/UpgradeButton.h"

#include "ControllerFixture.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

// The real main window, with the shipped configuration, against emulated
// keyboards.
class MainWindow : public ControllerFixture<KeyboardDlg> {
protected:
    // Writes a PNG of the whole window, named main-<name>.png, into the folder given by
    // ORVA_TEST_ARTIFACTS or else the current directory. For example, "settings-en" without the
    // variable gives "./main-settings-en.png".
    void SaveScreenshot(const std::string& name)
    {
        const char* folder = std::getenv("ORVA_TEST_ARTIFACTS");
        const std::string path = std::string(folder ? folder : ".") + "/main-" + name + ".png";
        UiCall([&] { EXPECT_TRUE(window_->GetWidget()->grab().save(QString::fromStdString(path))); });
    }
};

TEST_F(MainWindow, HeaderAndSelectorAreCentredAtTheDefaultWidth)
{
    Start({});
    // Both spans have midpoint 600, from (450 + 750) / 2 and (425 + 775) / 2, which is half of the
    // 1200 width the next test also uses.
    const MRect title = Control(38)->GetRect();
    EXPECT_EQ(title.left, 450);
    EXPECT_EQ(title.right, 750);
    const MRect selector = Control(53)->GetRect();
    EXPECT_EQ(selector.left, 425);
    EXPECT_EQ(selector.right, 775);
    EXPECT_EQ(Control(41)->GetRect().left, 1140);
}

TEST_F(MainWindow, SettingsTabStaysAtTheFootAtEveryHeight)
{
    Start({"legacy"});
    for (int height : {720, 600, 900}) {
        // Each height is set at width 1200; the order 720, 600, 900 shrinks the window and then
        // grows it.
        window_->MoveWindow(0, 0, 1200, height);
        ASSERT_EQ(window_->GetClientHeight(), height);
        MTabItemInfo info;
        // Item 4 must be the one with id 5 before its position is checked.
        ASSERT_TRUE(Tabs()->GetItemInfo(4, info));
        ASSERT_EQ(info.id, 5);
        // The item's rect is relative to the tab control, so its top is added; at height 720 the
        // item must end at 674.
        const int bottom = Tabs()->GetRect().top + info.rect.bottom;
        EXPECT_EQ(height - bottom, 46) << "height " << height;
        // Control 47 must reach the last pixel row of the client area at every height.
        EXPECT_EQ(Control(47)->GetRect().bottom, height - 1);
    }
}

TEST_F(MainWindow, SettingsPageOffersNoKeyReset)
{
    Start({});
    const MRect reset = Control(126)->GetRect();
    // A zero-width rect is how the absence of the key reset is measured, while control 127 keeps a
    // width.
    EXPECT_EQ(reset.Width(), 0);
    EXPECT_NE(Control(127)->GetRect().Width(), 0);
}

TEST_F(MainWindow, FirstStartShowsWhatIsAttached)
{
    struct Case {
        std::vector<std::string> attached;
        int status;
        bool tabsShown;
        int page;
    };
    // No keyboard gives status 61, hidden tabs and page 0; legacy gives status 60 and page 1;
    // framed gives status 60 and page 3.
    const Case cases[] = {
        {{}, 61, false, 0},
        {{"legacy"}, 60, true, 1},
        {{"framed"}, 60, true, 3},
    };
    for (const Case& c : cases) {
        Start(c.attached);
        EXPECT_EQ(Control(52)->GetText(), TextOf(c.status));
        EXPECT_EQ(Tabs()->IsVisible(), c.tabsShown);
        EXPECT_EQ(Tabs()->GetSelectItem(), c.page);
        const auto cards = window_->FindControl<CDeviceCtrl>(53)->GetDevices();
        // Two device cards are listed whatever is attached, and the first reports connected only
        // when legacy is attached.
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_EQ(cards[0].connected, c.attached == std::vector<std::string>{"legacy"});
        Stop();
        // Unplugging after Stop makes the next case start with only its own keyboards.
        for (const std::string& name : c.attached)
            keyboards_->Unplug(name);
    }
}

TEST_F(MainWindow, HeaderButtonsOpenTheWebsiteAndTheStore)
{
    Start({});
    ASSERT_FALSE(window_->Software().websiteAddress.empty());
    Control(44)->PerformClick();
    EXPECT_EQ(shell_.opened, std::vector<Text>{window_->Software().websiteAddress});
    // The store button is not part of this window, but its notification is served.
    EXPECT_EQ(Control(45), nullptr);
    // The notification with id 45 and code 2 is sent without a control to click, and must still
    // open the store address.
    window_->SendNotification(45, 2, 0, 0);
    EXPECT_EQ(shell_.opened.back(), window_->Software().storeAddress);
}

TEST_F(MainWindow, SettingsPageChangesLanguageAndAutostart)
{
    Start({"legacy"});
    Tabs()->PerformClickItem(4);
    // Tab item 4 opens the settings page, whose title control 39 then shows text 56.
    EXPECT_EQ(Control(39)->GetText(), TextOf(56));

    auto* autostart = window_->FindControl<CCheckButton>(125);
    // Each click toggles the autostart kept by the fixture's autostart_.
    autostart->PerformClick();
    EXPECT_TRUE(autostart_.IsAutostartEnabled());
    autostart->PerformClick();
    EXPECT_FALSE(autostart_.IsAutostartEnabled());

    // Every caption of the window follows the language at once, the page's
    // own included.
    const struct {
        int id;
        int text;
        bool tooltip;
    } captions[] = {{39, 56, false},  {52, 60, false},  {123, 150, false}, {125, 151, false},
                    {126, 152, false}, {127, 153, false}, {128, 156, false}, {129, 157, false},
                    {41, 171, true},   {42, 3, true},     {44, 5, true}};
    // Reads the tooltip or the text, as the table's flag says.
    const auto caption = [&](const auto& c) { return c.tooltip ? Control(c.id)->GetTooltip() : Control(c.id)->GetText(); };
    std::vector<Text> english;
    for (const auto& c : captions) {
        EXPECT_EQ(caption(c), TextOf(c.text)) << c.id;
        // The English captions are kept so the test can show that each one changes after the
        // switch.
        english.push_back(caption(c));
    }
    auto* languages = window_->FindControl<MComboBox>(124);
    ASSERT_EQ(languages->GetCurData(), 1033);
    // The combo's data holds language ids, and entry 0 is 2052; choosing it must change both the
    // window's context and the stored setting.
    languages->PerformChoose(0);
    EXPECT_EQ(window_->Context().languageId, 2052);
    EXPECT_EQ(settings_.ReadLanguageSetting(), 2052);
    for (size_t i = 0; i < std::size(captions); ++i) {
        EXPECT_NE(caption(captions[i]), english[i]) << captions[i].id;
        // TextOf now resolves in the new language, so the same text ids are expected.
        EXPECT_EQ(caption(captions[i]), TextOf(captions[i].text)) << captions[i].id;
    }
    MTabItemInfo info;
    ASSERT_TRUE(Tabs()->GetItemInfo(4, info));
    // The settings tab's own label also follows the switch.
    EXPECT_EQ(info.text, TextOf(56));
}

// The settings reset returns to the user's own language where one of the two
// is the user's, and keeps the language shown where neither is.
TEST_F(MainWindow, SettingsResetReturnsToTheUsersLanguage)
{
    const struct {
        int32_t before;
        const char* locale;
        int32_t after;
    } cases[] = {{1033, "zh_CN.UTF-8", 2052}, {2052, "en_US.UTF-8", 1033}, {2052, "de_DE.UTF-8", 2052}};
    // LC_ALL is process-wide, so its old value is saved here and afterwards restored, or removed
    // if it was unset.
    const char* saved = std::getenv("LC_ALL");
    const std::string oldLocale = saved ? saved : "";
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.locale, 1);
        Start({}, c.before);
        // The answer is arranged before the notification, so the reset's confirmation box is
        // answered with 1 as soon as it opens.
        AnswerMessageBoxWhenOpen(1);
        window_->SendNotification(127, 2, 0, 0);
        // WaitIdle lets the reset finish before its results are checked.
        WaitIdle();
        EXPECT_EQ(window_->Context().languageId, c.after) << c.locale;
        EXPECT_EQ(settings_.ReadLanguageSetting(), c.after) << c.locale;
        EXPECT_EQ(window_->FindControl<MComboBox>(124)->GetCurData(), c.after) << c.locale;
        EXPECT_EQ(Control(127)->GetText(), TextOf(153)) << c.locale;
        Stop();
    }
    saved ? ::setenv("LC_ALL", oldLocale.c_str(), 1) : ::unsetenv("LC_ALL");
}

TEST_F(MainWindow, KeyboardArrivalClosesAnOpenQuestionAsCancelled)
{
    Start({});
    // After 50 ms, while the box below blocks, a keyboard is plugged and task 2 queued, so a
    // refresh runs with the box open.
    QTimer::singleShot(50, [&] {
        keyboards_->Plug("legacy");
        window_->SetLastChange(1, 1);
        window_->QueueTask(2);
    });
    // Should the refresh leave the box open, the test goes on with a yes.
    QTimer::singleShot(5000, [] { CUIMessageBox::AnswerOpenBox(1); });
    // ShowMessageBox must return 2 because the refresh closed the box. The 5000 ms fallback
    // answers 1, which fails this check instead of hanging the test.
    EXPECT_EQ(ShowMessageBox(window_.get(), TextOf(167), TextOf(168), 4, window_->Texts()), 2);
    WaitIdle();
    EXPECT_EQ(Control(52)->GetText(), TextOf(60));
}

// A keyboard this user may not open (no device rule grants access) is named
// on the home page, and how to fix it is told once, not at every refresh.
TEST_F(MainWindow, KeyboardThatRefusesAccessIsExplainedOnce)
{
    // The fault is set before Start so the first refresh already meets the refused open.
    EmulatedFaults refuse;
    refuse.refuseOpen = true;
    keyboards_->Keyboard("legacy")->SetFaults(refuse);
    std::vector<Text> notices;
    QTimer answerer;
    // Every 20 ms, any open message box has its text recorded and is answered with 1, so the
    // number of notices counts how often the explanation was shown.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = dynamic_cast<MDialog*>(MWindow::FindByTitle(CUIMessageBox::kWindowTitle))) {
            notices.push_back(box->FindControl(CUIMessageBox::kMessageId)->GetText());
            CUIMessageBox::AnswerOpenBox(1);
        }
    });
    answerer.start(20);
    // Runs the event loop for the given time so timers and queued work can fire while the test
    // waits.
    const auto runEvents = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };

    Start({"legacy"});
    runEvents(300);
    // After 300 ms the status shows 62, and exactly one notice with text 63 has appeared.
    EXPECT_EQ(Control(52)->GetText(), TextOf(62));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], TextOf(63));

    // A second refresh with the fault still present must add no notice.
    window_->QueueTask(2);
    WaitIdle();
    runEvents(300);
    EXPECT_EQ(notices.size(), 1u);

    // Once the fault is cleared, the next refresh takes the keyboard in and the status returns to
    // 60.
    keyboards_->Keyboard("legacy")->SetFaults({});
    window_->QueueTask(2);
    WaitIdle();
    EXPECT_EQ(Control(52)->GetText(), TextOf(60));
}

// At a plug the refresh can find the keyboard's command node still closed to
// the user while udev prepares it; it opens by the time the user would be
// told: no box, and the keyboard is taken into the list.
TEST_F(MainWindow, RefusalThatPassesIsNotExplained)
{
    // Only the first command open is refused; later ones succeed.
    keyboards_->Keyboard("legacy")->SetFaults({.refusedCommandOpens = 1});
    bool boxShown = false;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (MWindow::FindByTitle(CUIMessageBox::kWindowTitle) != nullptr) {
            boxShown = true;
            CUIMessageBox::AnswerOpenBox(1);
        }
    });
    answerer.start(20);

    Start({"legacy"});
    QEventLoop loop;
    // The 300 ms loop gives the answerer timer time to see a box before boxShown is checked.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    WaitIdle();
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(Control(52)->GetText(), TextOf(60));
}

TEST_F(MainWindow, UpdateButtonsMarkAnAvailableUpdate)
{
    Start({"legacy"});
    Tabs()->PerformClickItem(4);
    for (const int id : {128, 129}) {
        auto* button = window_->FindControl<UpgradeButton>(id);
        ASSERT_NE(button, nullptr);
        // Samples the pixel 10 px in from the top-right corner of a grab of the button.
        const auto corner = [&] {
            return UiCall([&] {
                const QImage shot = button->GetWidget()->grab().toImage();
                return shot.pixelColor(shot.width() - 10, 10);
            });
        };
        EXPECT_EQ(button->GetUpgradeStatus(), 0);
        const QColor plain = corner();
        button->SetUpgradeStatus(1);
        // Status 1 must change that pixel, and returning to 0 must bring back the plain colour.
        EXPECT_NE(corner(), plain) << id;
        // Only the first button is saved as a screenshot.
        if (id == 128)
            SaveScreenshot("settings-update-available");
        button->SetUpgradeStatus(0);
        EXPECT_EQ(corner(), plain) << id;
    }
}

// The home and settings pages' captions are shown whole in both languages,
// not cut off with an ellipsis.
TEST_F(MainWindow, CaptionsFitTheirAreasInBothLanguages)
{
    const struct {
        int id;
        std::vector<int> texts;
        int padding; // the control's own margins around its text
    } captions[] = {
        {39, {51, 52, 53, 55, 56}, 4}, {52, {60, 61, 62, 380}, 4},   {123, {150}, 4},  {125, {151}, 24 + 8},
        {127, {153}, 12},              {128, {156}, 12},     {129, {157}, 12},
    };
    for (int32_t language : {1033, 2052}) {
        Start({}, language);
        for (const auto& caption : captions) {
            MControl* control = Control(caption.id);
            // Text is measured in the theme's font at the control's size, as it would be drawn.
            const QFontMetrics metrics(theme::Font(control->GetFontSize()));
            for (const int text : caption.texts) {
                // Each text must fit within the control's width minus its padding, in both 1033
                // and 2052.
                EXPECT_LE(metrics.horizontalAdvance(ToQString(TextOf(text))),
                          control->GetRect().Width() - caption.padding)
                    << "language " << language << " control " << caption.id << " text " << text;
            }
        }
        Stop();
    }
}

TEST_F(MainWindow, Screenshots)
{
    for (int32_t language : {1033, 2052}) {
        const std::string suffix = language == 1033 ? "en" : "zh";
        Start({}, language);
        SaveScreenshot("home-no-keyboard-" + suffix);
        Stop();

        Start({"legacy"}, language);
        Tabs()->PerformClickItem(0);
        SaveScreenshot("home-legacy-" + suffix);
        // The first device card is chosen before the settings tab is shown for the next
        // screenshot.
        window_->FindControl<CDeviceCtrl>(53)->PerformChoose(0);
        Tabs()->PerformClickItem(4);
        SaveScreenshot("settings-" + suffix);
        Stop();
        // Unplugging keeps the next Start to the framed keyboard only.
        keyboards_->Unplug("legacy");

        Start({"framed"}, language);
        Tabs()->PerformClickItem(0);
        SaveScreenshot("home-framed-" + suffix);
        Stop();
        keyboards_->Unplug("framed");
    }
}

// Every image that the windows and pages name is in the shipped skin, with
// its states side by side, and the wait dialog's picture moves.
TEST(ShippedSkin, HoldsEveryImageTheWindowsName)
{
    // The skin folder is skins/<theme>/ under the module folder, with the theme taken from
    // Manager.
    const QString folder = ToQString(GetModuleFolder() + u"skins/" + Manager::Instance().GetTheme() + u"/");
    const struct {
        const char* file;
        int states;
    } images[] = {
        {"main_bkg.png", 1},          {"bk_prompt.png", 1},           {"logo/logo.png", 1},
        {"DeviceDriver.ico", 1},      {"main_sysbtn_close.png", 4},   {"main_sysbtn_min.png", 4},
        {"main_sysbtn_website.png", 4}, {"sysbtn_close.png", 4},      {"imgbtn_add.png", 4},
        {"imgbtn_del.png", 4},        {"imgbtn_edit.png", 4},         {"imgbtn_reset.png", 4},
        {"imgbtn_import.png", 4},     {"imgbtn_export.png", 4},       {"btn_record_del.png", 4},
        {"btn_record_up.png", 4},     {"btn_record_down.png", 4},     {"btn_record_time.png", 4},
        {"btn_apply.png", 4},         {"img_combobox.png", 4},        {"btn_checkbox.png", 8},
        {"btn_radiobox.png", 8},      {"img_device_state.png", 4},    {"img_edit.png", 1},
        {"icon/tab_home.png", 4},     {"icon/tab_customkey.png", 4},  {"icon/tab_macro.png", 4},
        {"icon/tab_light.png", 4},    {"icon/tab_config.png", 4},     {"icon/icon_keyboard.png", 1},
        {"icon/icon_macro.png", 1},   {"icon/icon_lightmode.png", 1}, {"icon/icon_config.png", 1},
        {"icon/icon_circle.png", 1},  {"icon/icon_menu.png", 1},
    };
    for (const auto& image : images) {
        const QImage loaded(folder + QString::fromLatin1(image.file));
        ASSERT_FALSE(loaded.isNull()) << image.file;
        // States lie side by side, so the width must split evenly: a 4-state image 400 px wide
        // gives 100 px per state.
        EXPECT_EQ(loaded.width() % image.states, 0) << image.file;
    }

    QImageReader loading(folder + QStringLiteral("loading.gif"));
    ASSERT_TRUE(loading.canRead());
    std::vector<QImage> frames;
    // Reads frames until read returns a null image.
    for (QImage frame = loading.read(); !frame.isNull(); frame = loading.read())
        frames.push_back(frame);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), QSize(100, 100));
    // The first two frames must differ, which is what makes the wait dialog's picture move.
    EXPECT_NE(frames[0], frames[1]);
}

} // namespace
