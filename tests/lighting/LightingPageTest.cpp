/*
 * Tests the lighting page end to end on a harness window. It covers the mode list and sliders
 * shown for a layout, the reports sent to a logged fake keyboard, queued tasks, rows stored in the
 * profile database, and per-key editing of custom slots. LightingPageOnWindow builds the page and
 * fills its picture with the selected keyboard's shipped layout keys; each test sets a layout,
 * calls DeviceReady and acts through controls, page calls and links. Device ready, slot changes
 * and per-key editing send reports at once. Mode, slider and page-entry changes only queue a task,
 * whose report goes out when RunQueuedTasks runs it.
 */
#include "lighting/LightingIds.h"
#include "lighting/LightingPage.h"

#include "base/Numbers.h"
#include "definitions/LayoutKeys.h"
#include "platform/Folders.h"
#include "pagekit/TaskIds.h"
#include "ui/DListBox.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MComboBox.h"
#include "ui/MSlider.h"

#include "device/Reports.h"
#include "support/PageHarness.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace lighting_ids;
using Bytes = std::vector<uint8_t>;

// Turns a block built from the leading bytes into the byte vector the keyboard log holds, so
// expectations compare whole reports.
Bytes Feature(std::initializer_list<uint8_t> leading)
{
    const Block block = MakeBlock(leading);
    return Bytes(block.begin(), block.end());
}

// Rows seeded from this layout start at brightness 4 and speed 2, with both sliders reaching 4.
LayoutDefinition Layout(std::vector<LightModeEntry> modes, int32_t defaultMode)
{
    LayoutDefinition layout;
    layout.defaultMode = defaultMode;
    layout.defaultBrightness = 4;
    layout.defaultSpeed = 2;
    layout.brightnessMax = 4;
    layout.speedMax = 4;
    layout.lightModes = std::move(modes);
    return layout;
}

// The lighting page on its own window, with the keys of the selected
// keyboard's shipped layout in its picture, as the layout loader gives them.
class LightingPageOnWindow {
public:
    // The picture's position, drawing size and key rectangles come from the shipped layout file of
    // the harness's selected keyboard, and every key starts with no colour.
    explicit LightingPageOnWindow(PageHarness::Kind kind = PageHarness::Kind::Legacy, int32_t language = 1033)
        : harness_(kind, language)
    {
        page_ = &harness_.Load<LightingPage>();
        picture_ = harness_.Window().FindControl<KeyboardCtrl>(kPicture);
        const LayoutKeys keys =
            ReadLayoutKeys(LayoutPath(GetModuleFolder(), harness_.GetSelection().LayoutName()));
        const KeyboardPicture& p = keys.picture;
        picture_->SetRect(p.xpos, p.ypos, p.xpos + p.width, p.ypos + p.height);
        picture_->SetWidthAndHeight(p.width, p.height);
        for (const LayoutKey& key : keys.keys)
            picture_->AddKeyItem(key.name, key.desc, key.code,
                                 {key.rect.left, key.rect.top, key.rect.right, key.rect.bottom}, {});
        harness_.Window().ShowWindow(kSwShow);
    }

    void UseLayout(const LayoutDefinition& layout)
    {
        // The selection is updated first, so the page already finds the new layout when it is told
        // of the switch.
        harness_.GetSelection().Update([&](SelectionState& s) { s.layout = layout; });
        page_->OnKeyboardSwitched();
    }

    // Device ready: the modes, then the light mode to the keyboard.
    void DeviceReady()
    {
        // loadLightModes seeds or loads the rows and sets the active mode that sendLightMode then
        // sends.
        PageLinks::Call(harness_.Links().loadLightModes);
        PageLinks::Call(harness_.Links().sendLightMode);
    }

    DListBox& Modes() { return *harness_.Window().FindControl<DListBox>(kModeList); }
    MSlider& Slider(int id) { return *harness_.Window().FindControl<MSlider>(id); }
    MControl& Control(int id) { return *harness_.Window().FindControl(id); }

    // Clicks every row whose data is the mode; a mode missing from the list clicks nothing.
    void ChooseMode(int32_t mode)
    {
        for (int i = 0; i < Modes().GetItemCount(); ++i) {
            if (Modes().GetItemData(i) == mode)
                Modes().PerformClickItem(i);
        }
    }

    std::vector<Bytes> Reports() const
    {
        std::vector<Bytes> reports;
        // Keyboard() is not const, hence the cast; copying the bytes lets tests slice and compare
        // reports.
        for (const LoggedReport& r : const_cast<PageHarness&>(harness_).Keyboard().Log())
            reports.push_back(r.bytes);
        return reports;
    }

    std::optional<LightSetting> Stored(int32_t mode)
    {
        LightSetting setting;
        // Reads profile 1, the profile these tests expect the page to write.
        if (!harness_.Profiles().GetLightSetting(1, mode, setting))
            return std::nullopt;
        return setting;
    }

    PageHarness harness_;
    LightingPage* page_ = nullptr;
    KeyboardCtrl* picture_ = nullptr;
};

class LightingPageTest : public testing::Test, protected LightingPageOnWindow {
protected:
    using LightingPageOnWindow::LightingPageOnWindow;
};

TEST_F(LightingPageTest, FirstConnectionSeedsTheLayoutsModesSelectsAndSendsTheDefault)
{
    std::vector<LightModeEntry> nine;
    for (int32_t m = 1; m <= 9; ++m)
        nine.push_back({IntToText(900 + m), m, 3});
    UseLayout(Layout(nine, 3));
    DeviceReady();
    EXPECT_EQ(Modes().GetItemCount(), 9);
    // Default mode 3 is the third row, index 2.
    EXPECT_EQ(Modes().GetCurSel(), 2);
    EXPECT_EQ(Modes().GetItemText(0), u"Static");
    EXPECT_EQ(page_->CurrentLightMode(), 3);
    // In these legacy reports byte 3 is the mode minus one (mode 3 gives 0x02, mode 2 gives 0x01,
    // mode 7 gives 0x06), byte 4 the brightness, byte 5 the speed and byte 7 the custom slot.
    EXPECT_EQ(Reports(), std::vector<Bytes>{Feature({0x07, 0xFF, 0xFF, 0x02, 0x04, 0x02, 0x00, 0x00})});
    EXPECT_EQ(harness_.Profiles().GetActiveLightMode(1), 3);
    EXPECT_TRUE(harness_.Tasks().Queued().empty()) << "device ready sends from its own task";
}

TEST_F(LightingPageTest, PickingAModeShowsItsControlsAndQueuesOneLightModeTask)
{
    DeviceReady();
    ChooseMode(2); // brightness and speed
    // Choosing a mode queues exactly one send task and shows the wait once; the report goes out
    // only when the queue runs.
    EXPECT_EQ(harness_.Tasks().Queued(), std::vector<int32_t>{tasks::kSendLightMode});
    EXPECT_EQ(harness_.Tasks().waitShown, 1);
    EXPECT_TRUE(Control(kBrightnessSlider).IsVisible());
    EXPECT_TRUE(Control(kSpeedLabel).IsVisible());
    EXPECT_EQ(Slider(kBrightnessSlider).GetPos(), 4);
    EXPECT_EQ(Slider(kSpeedSlider).GetPos(), 2);
    EXPECT_EQ(picture_->GetLightSpeed(), 2);
    EXPECT_EQ(picture_->GetKeyboardCtrlMode(), KeyboardCtrl::kModePreview);
    // Mode 2's frames come from the shipped frame store, so its preview has more than one frame
    // and plays.
    EXPECT_GT(picture_->GetPreviewFrameCount(), 1) << "the effect's preview from the shipped store";
    EXPECT_TRUE(picture_->IsPreviewPlaying());
    EXPECT_FALSE(Control(kApplyButton).IsVisible());
    EXPECT_FALSE(Control(kMusicStyleList).IsVisible());
    EXPECT_EQ(harness_.Profiles().GetActiveLightMode(1), 2);

    harness_.RunQueuedTasks();
    // Mode 2 with the seeded defaults, brightness 4 and speed 2.
    EXPECT_EQ(Reports().back(), Feature({0x07, 0xFF, 0xFF, 0x01, 0x04, 0x02, 0x00, 0x00}));
}

TEST_F(LightingPageTest, TwoQuickSliderMovesQueueOneTaskThatCarriesTheSecond)
{
    DeviceReady();
    ChooseMode(3);
    harness_.RunQueuedTasks();
    const size_t before = Reports().size();
    // Brightness 1 then 3, then speed 4: the stored row and the picture take each new value at
    // once.
    Slider(kBrightnessSlider).PerformSlide(1);
    Slider(kBrightnessSlider).PerformSlide(3);
    Slider(kSpeedSlider).PerformSlide(4);
    EXPECT_EQ(harness_.Tasks().Queued(), (std::vector<int32_t>{tasks::kSendLightMode, tasks::kSendLightMode}));
    EXPECT_EQ(Stored(3)->brightness, 3);
    EXPECT_EQ(Stored(3)->speed, 4);
    EXPECT_EQ(picture_->GetLightSpeed(), 4);
    // Only one queued task runs, and it sends one report with the last values, brightness 3 and
    // speed 4.
    EXPECT_EQ(harness_.RunQueuedTasks().size(), 1u);
    ASSERT_EQ(Reports().size(), before + 1);
    EXPECT_EQ(Reports().back(), Feature({0x07, 0xFF, 0xFF, 0x02, 0x03, 0x04, 0x00, 0x00}));
}

TEST_F(LightingPageTest, EnteringThePageSendsTheModeAgain)
{
    DeviceReady();
    page_->OnPageShown(kPageItem);
    EXPECT_EQ(harness_.Tasks().Queued(), std::vector<int32_t>{tasks::kSendLightMode});
    // Showing another page queues nothing more.
    page_->OnPageShown(1); // another page
    EXPECT_EQ(harness_.Tasks().Queued().size(), 1u);
    harness_.RunQueuedTasks();
    EXPECT_EQ(Reports().size(), 2u);
    // The task sends again the same report device ready sent.
    EXPECT_EQ(Reports()[0], Reports()[1]);
}

TEST_F(LightingPageTest, AModeWithoutFlagsHidesBothSliders)
{
    UseLayout(Layout({{u"901", 1, 3}, {u"902", 2, 0}}, 1));
    DeviceReady();
    ChooseMode(2);
    for (int id : {kBrightnessLabel, kBrightnessSlider, kSpeedLabel, kSpeedSlider})
        EXPECT_FALSE(Control(id).IsVisible()) << id;
    // Hidden sliders are set to 0 rather than kept at the previous mode's values.
    EXPECT_EQ(Slider(kBrightnessSlider).GetPos(), 0);
    EXPECT_EQ(Slider(kSpeedSlider).GetPos(), 0);
    EXPECT_EQ(page_->CurrentModeFlags(), 0);
}

TEST_F(LightingPageTest, BadLayoutsAndStoredValuesShowWhatCanBeShown)
{
    // No light modes at all: an empty list, nothing sent.
    UseLayout(Layout({}, 1));
    DeviceReady();
    EXPECT_EQ(Modes().GetItemCount(), 0);
    // An empty layout leaves mode 0 active; neither device ready nor entering the page sends
    // anything.
    EXPECT_EQ(page_->CurrentLightMode(), 0);
    EXPECT_TRUE(Reports().empty());
    page_->OnPageShown(kPageItem);
    harness_.RunQueuedTasks();
    EXPECT_TRUE(Reports().empty());

    // Maxima of 0 and far beyond a byte; names that are no numbers.
    LayoutDefinition odd = Layout({{u"wave", 1, 3}, {u"", 2, 3}}, 1);
    odd.brightnessMax = 0;
    odd.speedMax = 100000;
    UseLayout(odd);
    DeviceReady();
    // Brightness maximum 0 stays 0 and 100000 is clamped to 255; the names "wave" and empty both
    // show text 0.
    EXPECT_EQ(Slider(kBrightnessSlider).GetRangeMax(), 0);
    EXPECT_EQ(Slider(kSpeedSlider).GetRangeMax(), 255);
    ASSERT_EQ(Modes().GetItemCount(), 2);
    EXPECT_EQ(Modes().GetItemText(0), harness_.Texts().LoadText(0));

    // A brightness stored out of range goes out as its low byte.
    LightSetting setting = *Stored(1);
    // 260 is stored as it is; the report carries 260 & 0xFF = 0x04.
    setting.brightness = 260;
    harness_.Profiles().UpdateLightSetting(1, 1, setting);
    page_->SendLightMode();
    EXPECT_EQ(Reports().back()[4], 0x04);
}

TEST_F(LightingPageTest, AModeWithoutPreviewFramesShowsThePlainPicture)
{
    // Mode 42 has no rows in the shipped store.
    UseLayout(Layout({{u"901", 42, 3}, {u"902", 2, 3}}, 2));
    DeviceReady();
    // Default mode 2 has frames, so the count is non-zero before mode 42 is chosen and must drop
    // to 0 after.
    EXPECT_GT(picture_->GetPreviewFrameCount(), 0);
    ChooseMode(42);
    EXPECT_EQ(picture_->GetPreviewFrameCount(), 0);
    EXPECT_FALSE(picture_->IsPreviewPlaying());
}

// Per-key editing of custom slot 1 on the legacy keyboard, through the page's
// notifications.
TEST_F(LightingPageTest, EditingASlotSendsBeginKeysEndAndStoresEveryKey)
{
    DeviceReady();
    ChooseMode(7); // the custom mode of the shipped layout
    harness_.RunQueuedTasks();
    ASSERT_TRUE(Control(kApplyButton).IsVisible());
    EXPECT_FALSE(picture_->IsEnabled()) << "keys are clicked only while editing";
    // Item 1 of the slot list is slot 1: the report's last byte becomes 0x01, and the key rows go
    // under light id 129.
    harness_.Window().FindControl<MComboBox>(kCustomSlotList)->PerformChoose(1);
    // The slot change sends the legacy mode at once, with the slot.
    EXPECT_EQ(Reports().back(), Feature({0x07, 0xFF, 0xFF, 0x06, 0x04, 0x02, 0x00, 0x01}));
    const size_t before = Reports().size();

    // The apply button starts editing and, when clicked again, ends it; meanwhile its text
    // switches from text 87 to text 88 and the mode list is disabled.
    Control(kApplyButton).PerformClick();
    EXPECT_TRUE(page_->IsCustomEditing());
    EXPECT_EQ(Control(kApplyButton).GetText(), harness_.Texts().LoadText(88));
    EXPECT_FALSE(Control(kModeList).IsEnabled());
    picture_->PerformKeyClick(0x04);
    picture_->PerformKeyClick(0x05);
    picture_->PerformKeyClick(KeyboardCtrl::kNoKey); // beside the keys
    Control(kApplyButton).PerformClick();
    EXPECT_FALSE(page_->IsCustomEditing());

    const std::vector<Bytes> all = Reports();
    const std::vector<Bytes> reports(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_EQ(reports.size(), 4u);
    // Begin report with the slot, then one report with 0x01 for each lit key and none for kNoKey,
    // then the end report with code 0xFE and the slot.
    EXPECT_EQ(reports[0], Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x01}));
    EXPECT_EQ(reports[1], Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x04, 0x01}));
    EXPECT_EQ(reports[2], Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x05, 0x01}));
    EXPECT_EQ(reports[3], Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0xFE, 0x00, 0x01}));

    std::vector<KeyLight> rows;
    // Ending stores one row for every key of the picture, with a colour only on the two clicked
    // keys.
    ASSERT_EQ(harness_.Profiles().ListKeyLights(129, rows), static_cast<int>(picture_->GetKeyItems().size()));
    for (const KeyLight& row : rows) {
        EXPECT_EQ(row.light_id, 129);
        EXPECT_EQ(row.key_rgb != 0, row.key_code == 0x04 || row.key_code == 0x05) << row.key_code;
    }
    // The fake keyboard's own record of slot 1 holds the two keys as lit.
    EXPECT_EQ(harness_.Keyboard().State().customSlotKeys[1], (std::map<uint8_t, bool>{{0x04, true}, {0x05, true}}));
}

TEST_F(LightingPageTest, AKeyClickedDarkSendsOffAndStoresColourZero)
{
    DeviceReady();
    ChooseMode(7);
    Control(kApplyButton).PerformClick();
    picture_->PerformKeyClick(0x29);
    picture_->PerformKeyClick(0x29);
    // A second click on the same key turns it off, so the last report carries 0x00 for key 0x29.
    EXPECT_EQ(Reports().back(), Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0x29, 0x00}));
    std::vector<KeyLight> rows;
    // Light id 128 is the default slot 0 used here; any rows it has must hold colour 0.
    harness_.Profiles().ListKeyLights(128, rows);
    for (const KeyLight& row : rows)
        EXPECT_EQ(row.key_rgb, 0);
}

TEST_F(LightingPageTest, LeavingThePageWhileEditingEndsItOnTheKeyboard)
{
    DeviceReady();
    ChooseMode(7);
    Control(kApplyButton).PerformClick();
    picture_->PerformKeyClick(0x04);
    PageLinks::Call(harness_.Links().endPerKeyEdit);
    // Ending through the endPerKeyEdit link sends the end report for slot 0 and restores the
    // button text, the enabled list and the disabled picture.
    EXPECT_EQ(Reports().back(), Feature({0x07, 0x12, 0x34, 0x56, 0x78, 0xFE, 0x00, 0x00}));
    EXPECT_FALSE(page_->IsCustomEditing());
    EXPECT_EQ(Control(kApplyButton).GetText(), harness_.Texts().LoadText(87));
    EXPECT_TRUE(Control(kModeList).IsEnabled());
    EXPECT_FALSE(picture_->IsEnabled());
    const size_t after = Reports().size();
    PageLinks::Call(harness_.Links().endPerKeyEdit);
    EXPECT_EQ(Reports().size(), after) << "nothing more when no editing is open";

    // Coming back shows the mode with editing closed and the slot's keys.
    page_->OnPageShown(kPageItem);
    EXPECT_FALSE(page_->IsCustomEditing());
    // Key 0x04 keeps its colour, so the edit made before the link ended editing was kept.
    EXPECT_NE(picture_->GetKeyColor(0x04), 0u);
}

TEST_F(LightingPageTest, SlotsKeepTheirKeysAcrossModes)
{
    DeviceReady();
    ChooseMode(7);
    Control(kApplyButton).PerformClick();
    picture_->PerformKeyClick(0x2C);
    Control(kApplyButton).PerformClick();
    ChooseMode(1);
    // Mode 1 is no custom mode, so key colours are not displayed.
    EXPECT_FALSE(picture_->IsKeyColorDisplayOn());
    ChooseMode(7);
    EXPECT_NE(picture_->GetKeyColor(0x2C), 0u);
    harness_.Window().FindControl<MComboBox>(kCustomSlotList)->PerformChoose(2);
    // Item 2 is the third slot, which was never edited.
    EXPECT_EQ(picture_->GetKeyColor(0x2C), 0u) << "slot 3 is empty";
}

class FramedLightingPageTest : public LightingPageTest {
protected:
    // The framed harness kind, run in language 2052.
    FramedLightingPageTest() : LightingPageTest(PageHarness::Kind::Framed, 2052) {}
};

TEST_F(FramedLightingPageTest, OnlyBrightnessAndSpeedModesAreListed)
{
    UseLayout(Layout({{u"901", 1, 3}, {u"907", 7, 0x101}, {u"908", 8, 0x203}, {u"902", 2, 1}}, 1));
    DeviceReady();
    ASSERT_EQ(Modes().GetItemCount(), 2);
    EXPECT_EQ(Modes().GetItemData(0), 1);
    EXPECT_EQ(Modes().GetItemData(1), 2);
    // The framed keyboard gets an output report rather than the legacy feature report; it ends
    // with brightness 4 and speed 2.
    EXPECT_EQ(Reports().back(), OutputReport(MakeBlock({0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x00, 0x04, 0x02})));
}

TEST_F(FramedLightingPageTest, ASlotChangeOnAFramedKeyboardSendsAndPaintsNothing)
{
    // The rows of the legacy keyboard's layout, with the custom mode active.
    LayoutDefinition legacy = Layout({{u"901", 1, 3}, {u"907", 7, 0x101}}, 7);
    // Rows seeded from a layout whose custom mode 7 is active, plus a lit key stored in slot 2.
    // ChangeCustomSlot is then called before and after choosing slot item 2, and must neither send
    // nor paint.
    SeedLightSettings(harness_.Profiles(), 1, legacy);
    StoreCustomSlot(harness_.Profiles(), 1, 2, std::vector<KeyColour>{{0x04, 0xFFFF0000}});
    DeviceReady();
    const size_t before = Reports().size();
    page_->ChangeCustomSlot();
    harness_.Window().FindControl<MComboBox>(kCustomSlotList)->SetCurSel(2);
    page_->ChangeCustomSlot();
    EXPECT_EQ(Reports().size(), before);
    EXPECT_EQ(picture_->GetKeyColor(0x04), 0u);
}

// The page in both languages: a built-in effect with both sliders, the
// custom mode while keys are being lit, and the framed keyboard's shorter
// list after the legacy keyboard seeded every mode.
class LightingScreenshots : public testing::TestWithParam<int32_t> {};

TEST_P(LightingScreenshots, OfEffectCustomEditingAndTheFramedList)
{
    const std::string language = GetParam() == 2052 ? "zh" : "en";
    {
        // Scoped so that the legacy window and its harness are gone before the framed one is
        // built.
        LightingPageOnWindow legacy(PageHarness::Kind::Legacy, GetParam());
        legacy.DeviceReady();
        legacy.ChooseMode(3);
        EXPECT_FALSE(legacy.harness_.Screenshot("lighting-effect-" + language).empty());
        legacy.ChooseMode(7);
        legacy.Control(kApplyButton).PerformClick();
        for (uint32_t code : {0x1Au, 0x04u, 0x16u, 0x07u, 0x2Cu})
            legacy.picture_->PerformKeyClick(code);
        EXPECT_FALSE(legacy.harness_.Screenshot("lighting-custom-" + language).empty());
    }
    LightingPageOnWindow framed(PageHarness::Kind::Framed, GetParam());
    LayoutDefinition seeded;
    // Seeds every mode of the shipped layout named orva87 into profile 1; the framed page then
    // lists 6 of them.
    ReadLayoutCapabilities(LayoutPath(GetModuleFolder(), u"orva87"), seeded);
    SeedLightSettings(framed.harness_.Profiles(), 1, seeded);
    framed.DeviceReady();
    EXPECT_EQ(framed.Modes().GetItemCount(), 6);
    framed.ChooseMode(5);
    EXPECT_FALSE(framed.harness_.Screenshot("lighting-framed-" + language).empty());
}

// Names each instance by language instead of by its numeric id.
INSTANTIATE_TEST_SUITE_P(Languages, LightingScreenshots, testing::Values(1033, 2052),
                         [](const auto& info) { return info.param == 2052 ? "Chinese" : "English"; });

} // namespace
