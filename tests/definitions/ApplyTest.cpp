#include "app/LayoutApply.h"
#include "app/ProductConfigApply.h"
#include "device/EmulatedHidTransport.h"
#include "device/HidDeviceManager.h"
#include "ui/CDeviceCtrl.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MSlider.h"
#include "ui/MText.h"

#include "support/TempFolder.h"
#include "ui/UiTestSupport.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The shipped resources, from which the configuration and the orva87 layout are read.
const Text kResources = Utf8ToText(ORVA_RESOURCE_DIR);

class Window : public testing::Test {
protected:
    // Setup fails the test if the 1200 by 720 dialog cannot be created. Every control below is
    // made inside it.
    void SetUp() override { ASSERT_TRUE(dlg_.CreateAt(1200, 720)); }
    void TearDown() override { dlg_.DestroyDialog(); }
    RecordingDialog dlg_;
};

class ProductConfigWindow : public Window {
protected:
    void SetUp() override
    {
        Window::SetUp();
        selector_ = dlg_.CreateControl<CDeviceCtrl>(10, {0, 0, 300, 200});
        // The labels start with placeholder texts, and the missing-file test expects those to
        // survive.
        labels_ = {dlg_.CreateControl<MText>(11, {}, u"title"), dlg_.CreateControl<MText>(12, {}, u"version"),
                   dlg_.CreateControl<MText>(13, {}, u"copyright")};
    }
    // The device manager shares this transport, so keyboards added to it are what Refresh can
    // find.
    std::shared_ptr<EmulatedHidTransport> transport_ = std::make_shared<EmulatedHidTransport>();
    HidDeviceManager devices_{transport_};
    CDeviceCtrl* selector_ = nullptr;
    SoftwareLabels labels_;
    std::vector<KeyboardEntry> keyboards_;
    SoftwareInfo software_;
};

TEST_F(ProductConfigWindow, ShippedConfigFillsSelectorLabelsAndAcceptedIds)
{
    EmulatedKeyboardSetup framed;
    framed.name = "framed";
    framed.productId = 0x0002;
    framed.generation = KeyboardGeneration::Framed;
    transport_->AddKeyboard(framed);

    LoadProductConfig(kResources, devices_, selector_, labels_, keyboards_, software_);
    ASSERT_EQ(keyboards_.size(), 2u);
    const std::vector<CDeviceCtrl::Device> cards = selector_->GetDevices();
    ASSERT_EQ(cards.size(), 2u);
    // Cards follow the configuration's order and all start disconnected, whatever the transport
    // holds.
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].name, keyboards_[i].name);
        EXPECT_EQ(cards[i].deviceType, keyboards_[i].deviceType);
        EXPECT_EQ(cards[i].vendorId, keyboards_[i].vendorId);
        EXPECT_FALSE(cards[i].connected);
    }
    EXPECT_EQ(labels_.caption->GetText(), u"ORVA 87");
    EXPECT_EQ(labels_.version->GetText(), u"Ver: 1.0.0");
    EXPECT_EQ(labels_.copyright->GetText(), software_.copyright);

    // The expected result relies on the configuration having made the framed keyboard's IDs
    // accepted before this scan.
    devices_.Refresh();
    EXPECT_EQ(devices_.FindDevice(0x1209, 0x0002), 0);
}

// The cards come from the configuration; only attached keyboards can be chosen,
// and the selector reports the chosen one while it stays attached.
TEST_F(ProductConfigWindow, SelectorChoosesOnlyAttachedKeyboards)
{
    LoadProductConfig(kResources, devices_, selector_, labels_, keyboards_, software_);
    ASSERT_EQ(keyboards_.size(), 2u);
    const KeyboardEntry& legacy = keyboards_[0];
    const KeyboardEntry& framed = keyboards_[1];
    // With nothing attached, no device type is current, so the value is 0.
    EXPECT_EQ(selector_->GetCurDeviceType(), 0);

    // Attaching the framed keyboard makes it current. Choosing card 0, the legacy keyboard, which
    // is not attached, sends nothing and leaves no card chosen.
    selector_->SetDeviceState(framed.vendorId, framed.productId, 1);
    EXPECT_EQ(selector_->GetCurDeviceType(), framed.deviceType);
    selector_->PerformChoose(0);
    EXPECT_TRUE(dlg_.notifications.empty());
    EXPECT_EQ(selector_->GetChosenIndex(), -1);

    // Once the legacy keyboard is attached, choosing it sends exactly one notification, from the
    // selector's id 10.
    selector_->SetDeviceState(legacy.vendorId, legacy.productId, 1);
    selector_->PerformChoose(0);
    EXPECT_EQ(dlg_.notifications, (std::vector<Notification>{{10, 1, 0, 0}}));
    EXPECT_EQ(selector_->GetCurDeviceType(), legacy.deviceType);

    // Detaching the chosen keyboard makes the framed one, which is still attached, current again.
    selector_->SetDeviceState(legacy.vendorId, legacy.productId, 0);
    EXPECT_FALSE(selector_->GetDevices()[0].connected);
    EXPECT_EQ(selector_->GetCurDeviceType(), framed.deviceType);
}

TEST_F(ProductConfigWindow, MissingFileLeavesTheWindowAsBuilt)
{
    TempFolder empty;
    // An empty folder holds no configuration, so the loader leaves the selector and labels
    // untouched.
    LoadProductConfig(Utf8ToText(empty.Path().string() + "/"), devices_, selector_, labels_, keyboards_, software_);
    EXPECT_TRUE(keyboards_.empty());
    EXPECT_TRUE(selector_->GetDevices().empty());
    EXPECT_EQ(labels_.caption->GetText(), u"title");
    EXPECT_EQ(labels_.copyright->GetText(), u"copyright");
}

class LayoutWindow : public Window {
protected:
    void SetUp() override
    {
        Window::SetUp();
        pictures_ = {dlg_.CreateControl<KeyboardCtrl>(20), dlg_.CreateControl<KeyboardCtrl>(21),
                     dlg_.CreateControl<KeyboardCtrl>(22)};
        // Each picture starts with one key of code 1, so a picture that the flags leave out still
        // shows that key.
        for (KeyboardCtrl* picture : All())
            picture->AddKeyItem(u"old", u"", 1, {}, u"");
    }
    std::vector<KeyboardCtrl*> All() const
    {
        return {pictures_.keyPage, pictures_.lightingPage, pictures_.settingsPage};
    }
    Text Write(const std::string& xml)
    {
        const std::string path = folder_ / "layout.xml";
        // The stream closes at the end of this statement, so the file is complete before the
        // loader reads it.
        std::ofstream(path) << xml;
        return Utf8ToText(path);
    }

    TempFolder folder_;
    LayoutPictures pictures_;
};

struct FlagsCase {
    int32_t flags;
    std::vector<bool> receives; // the key, lighting and settings pictures
    // The light mode the settings picture should have after loading.
    int settingsLightMode;
};

class PictureSelection : public LayoutWindow, public testing::WithParamInterface<FlagsCase> {};

TEST_P(PictureSelection, FunctionFlagsChooseThePictures)
{
    // The code "E0" has no prefix yet is read as hex, giving 0xE0, the same as the "0xE0" in the
    // next test.
    const Text path = Write(R"(<device.info><Keyboard xpos="5" ypos="6" width="100" height="50" image="kb.png">
        <KeyItems><key code="E0" name="Ctrl" desc="d" icon="i.png" rect="1#2#3#4"/></KeyItems></Keyboard></device.info>)");
    LoadLayoutKeys(path, GetParam().flags, pictures_);
    const std::vector<KeyboardCtrl*> all = All();
    for (size_t i = 0; i < all.size(); ++i) {
        const std::vector<KeyboardCtrl::KeyItem> items = all[i]->GetKeyItems();
        ASSERT_EQ(items.size(), 1u);
        // Code 0xE0 means the picture received the layout; code 1 means it kept its starting key.
        EXPECT_EQ(items[0].code, GetParam().receives[i] ? 0xE0u : 1u) << "picture " << i;
    }
    EXPECT_EQ(pictures_.settingsPage->GetLightMode(), GetParam().settingsLightMode);
}

// Flags 5 select the key and lighting pictures; 0x40 selects only the settings picture and gives
// it light mode 1; 0x7F selects all three; 0x02 selects none.
INSTANTIATE_TEST_SUITE_P(Cases, PictureSelection,
                         testing::Values(FlagsCase{5, {true, true, false}, 0},
                                         FlagsCase{0x40, {false, false, true}, 1},
                                         FlagsCase{0x7F, {true, true, true}, 1},
                                         FlagsCase{0x02, {false, false, false}, 0}));

TEST_F(LayoutWindow, SelectedPicturesGetTheLayoutsPictureAndKeys)
{
    LoadLayoutKeys(Write(R"(<device.info><Keyboard xpos="5" ypos="6" width="100" height="50" image="kb.png">
        <KeyItems><key code="0xE0" name="Ctrl" desc="d" icon="i.png" rect="1#2#3#4"/></KeyItems></Keyboard></device.info>)"),
                   kLayoutKeyPagePicture, pictures_);
    KeyboardCtrl& picture = *pictures_.keyPage;
    // The layout's xpos 5, ypos 6, width 100 and height 50 give the rect 5,6 to 105,56: right and
    // bottom are position plus size.
    EXPECT_EQ(picture.GetRect(), (MRect{5, 6, 105, 56}));
    // The image name is put under the keyboard folder.
    EXPECT_EQ(picture.GetKeyboardImage(), u"keyboard/kb.png");
    EXPECT_EQ(picture.GetPictureWidth(), 100);
    EXPECT_EQ(picture.GetPictureHeight(), 50);
    // Every key goes in with an empty icon.
    KeyboardCtrl::KeyItem expected;
    expected.name = u"Ctrl";
    expected.desc = u"d";
    expected.code = 0xE0;
    // rect="1#2#3#4" is read as left, top, width, height, so right is 1+3=4 and bottom is 2+4=6.
    expected.rect = MRect{1, 2, 4, 6};
    EXPECT_EQ(picture.GetKeyItems(), std::vector<KeyboardCtrl::KeyItem>{expected});
}

TEST_F(LayoutWindow, UnreadableLayoutEmptiesTheSelectedPictures)
{
    // With truncated XML, the selected pictures lose even their old key, and the settings picture
    // still ends in light mode 1.
    LoadLayoutKeys(Write("<device.info><Keyboard>"), kLayoutAllPictures, pictures_);
    for (KeyboardCtrl* picture : All())
        EXPECT_TRUE(picture->GetKeyItems().empty());
    EXPECT_EQ(pictures_.settingsPage->GetLightMode(), 1);
}

TEST_F(LayoutWindow, LightSetsTheSliderMaxima)
{
    MSlider* brightness = dlg_.CreateControl<MSlider>(30);
    MSlider* speed = dlg_.CreateControl<MSlider>(31);
    brightness->SetRange(0, 9);
    speed->SetRange(0, 9);
    LayoutDefinition definition;
    // A layout without a light element leaves the slider maxima at 9.
    LoadLayoutCapabilities(Write("<device.info><function value=\"1\"/></device.info>"), definition, {brightness, speed});
    EXPECT_EQ(brightness->GetRangeMax(), 9);
    // Only the maxima change: the minimum stays at 0.
    LoadLayoutCapabilities(Write("<device.info><light brightness_max=\"4\" speed_max=\"3\"/></device.info>"),
                           definition, {brightness, speed});
    EXPECT_EQ(brightness->GetRangeMax(), 4);
    EXPECT_EQ(speed->GetRangeMax(), 3);
    EXPECT_EQ(speed->GetRangeMin(), 0);
}

TEST_F(LayoutWindow, ShippedLayoutIsDrawnWithoutItsImage)
{
    // Loading the shipped layout with every picture selected; the lighting picture is then checked
    // by its keys and a screenshot.
    const LayoutKeys layout = LoadLayoutKeys(LayoutPath(kResources, u"orva87"), kLayoutAllPictures, pictures_);
    KeyboardCtrl& picture = *pictures_.lightingPage;
    ASSERT_EQ(picture.GetKeyItems().size(), 87u);
    const QImage shot = picture.GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture is shown at its own size: the Esc cap is drawn in the key
    // colour, the gap beside it is not.
    const MRect esc = picture.GetKeyItems()[0].rect;
    // Six pixels into the Esc rect lies on the cap, and one pixel past its right edge lies in the
    // gap.
    EXPECT_EQ(shot.pixelColor(esc.left + 6, esc.top + 6), theme::kSurface);
    EXPECT_NE(shot.pixelColor(esc.right + 1, esc.top + 6), theme::kSurface);
    // The screenshot is kept only when a folder for test artifacts is given.
    const QString folder = qEnvironmentVariable("ORVA_TEST_ARTIFACTS");
    if (!folder.isEmpty())
        shot.save(folder + QStringLiteral("/keyboard-picture.png"));
}

} // namespace
