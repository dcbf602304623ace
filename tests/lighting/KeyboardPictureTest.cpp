/*
 * Drives a KeyboardCtrl placed in a page area of a RecordingDialog and checks its preview
 * animation, partial repaints, per-key colours, click handling and screenshots. SetUp builds the
 * page with six known key rectangles on a 300 x 120 picture, shows it and looks the picture up, so
 * picture_ is valid only once SetUp has passed its assertions. Tests drive the control through its
 * setters and PerformKeyClick. They read results back through its getters and through the
 * notifications the dialog records, and pump the event loop with PumpUntil wherever a timer has to
 * fire first.
 */
#include "ui/UiTestSupport.h"

#include "ui/CArea.h"
#include "ui/KeyboardCtrl.h"

#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Control ids of the page area and of the picture inside it; FindControl and the recorded click
// notifications are matched by these.
constexpr int kPage = 49;
constexpr int kPicture = 69;

// Six keys in two rows on a 300 x 120 picture shown 1:1.
struct Key {
    uint32_t code;
    MRect rect;
};
// Rectangles are left, top, right, bottom in picture pixels. A key's index in this array is also
// its byte index within each preview frame: key 0x05 is index 2, and its rectangle 110,10,150,50
// is the 40 x 40 QRect the repaint test expects.
const Key kKeys[] = {{0x29, {10, 10, 50, 50}},  {0x04, {60, 10, 100, 50}},  {0x05, {110, 10, 150, 50}},
                     {0x06, {10, 60, 50, 100}}, {0x07, {60, 60, 100, 100}}, {0x2C, {110, 60, 290, 100}}};
constexpr size_t kKeyCount = std::size(kKeys);

// Records the parts of the picture that get repainted.
class PaintWatch : public QObject {
public:
    QRegion painted;
    int paints = 0;

protected:
    // Returns false so every paint still reaches the widget; the filter only adds up the repainted
    // region and counts the paint events.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

class KeyboardPicture : public testing::Test {
protected:
    void SetUp() override
    {
        // The picture sits at 10,10 in the 320 x 140 area, with a 300 x 120 drawing size matching
        // the key space, so keys are drawn at scale 1 and widget coordinates equal key rectangle
        // coordinates.
        dialog_.buildUi = [](RecordingDialog& d) {
            auto* page = d.CreateArea(CArea::kClassName, kPage, {0, 0, 320, 140}, {});
            auto* picture = d.CreateControl<KeyboardCtrl>(kPicture, {10, 10, 310, 130}, {}, page);
            picture->SetWidthAndHeight(300, 120);
            for (const Key& key : kKeys)
                picture->AddKeyItem(u"K", u"", key.code, key.rect, u"");
        };
        ASSERT_TRUE(dialog_.CreateAt(320, 140));
        dialog_.ShowWindow(kSwShow);
        picture_ = dialog_.FindControl<KeyboardCtrl>(kPicture);
        ASSERT_NE(picture_, nullptr);
    }

    // Frames in which only the listed keys change from frame to frame.
    static std::vector<uint8_t> Frames(int count, const std::vector<size_t>& changing)
    {
        // Every byte starts at 0x9F, so keys that are not listed keep one value in all frames; a
        // listed key gets 0x52 in even frames and 0x0F in odd ones. Example: Frames(2, {2}) gives
        // 12 bytes, with byte 2 = 0x52 and byte 8 = 0x0F.
        std::vector<uint8_t> data(count * kKeyCount, 0x9F);
        for (int f = 0; f < count; ++f)
            for (size_t k : changing)
                data[f * kKeyCount + k] = static_cast<uint8_t>(f % 2 ? 0x0F : 0x52);
        return data;
    }

    void Click(QPoint at)
    {
        QWidget* widget = picture_->GetWidget();
        // Sends press then release synchronously, using global positions mapped from the same
        // widget point so both coordinates agree.
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }

    std::vector<Notification> Clicks() const
    {
        // Keeps only the picture's click notifications, in recorded order; wParam holds the
        // clicked key code or kNoKey.
        std::vector<Notification> clicks;
        for (const Notification& n : dialog_.notifications)
            if (n.id == kPicture && n.code == kNotifyClick)
                clicks.push_back(n);
        return clicks;
    }

    RecordingDialog dialog_;
    KeyboardCtrl* picture_ = nullptr;
};

TEST_F(KeyboardPicture, ThePreviewPlaysOnlyWhileItCanBeSeen)
{
    // Four frames in which key index 1 changes. Playing needs preview mode, more than one whole
    // frame and a visible page, and each of these is taken away in turn below.
    picture_->SetLightModeData(Frames(4, {1}));
    EXPECT_EQ(picture_->GetPreviewFrameCount(), 4);
    EXPECT_FALSE(picture_->IsPreviewPlaying()) << "not in preview mode yet";
    picture_->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    EXPECT_TRUE(picture_->IsPreviewPlaying());
    // PumpUntil runs the event loop so the frame timer can move the preview past frame 0.
    EXPECT_TRUE(PumpUntil([&] { return picture_->GetPreviewFrame() != 0; }));

    dialog_.FindControl(kPage)->SetVisible(false);
    EXPECT_FALSE(picture_->IsPreviewPlaying()) << "its page was hidden";
    dialog_.FindControl(kPage)->SetVisible(true);
    EXPECT_TRUE(picture_->IsPreviewPlaying());

    picture_->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    EXPECT_FALSE(picture_->IsPreviewPlaying());
    picture_->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    picture_->SetLightModeData(Frames(1, {}));
    EXPECT_FALSE(picture_->IsPreviewPlaying()) << "one frame is a still picture";
    picture_->SetLightModeData({});
    EXPECT_EQ(picture_->GetPreviewFrameCount(), 0);
    EXPECT_FALSE(picture_->IsPreviewPlaying());

    // Data shorter than one frame, or a partial last frame, plays what is whole.
    picture_->SetLightModeData(std::vector<uint8_t>(kKeyCount - 1, 0x9F));
    EXPECT_EQ(picture_->GetPreviewFrameCount(), 0);
    // 2 * 6 + 3 = 15 bytes hold two whole six-byte frames; the three bytes left over are ignored.
    picture_->SetLightModeData(std::vector<uint8_t>(2 * kKeyCount + 3, 0x9F));
    EXPECT_EQ(picture_->GetPreviewFrameCount(), 2);
}

TEST_F(KeyboardPicture, FasterSpeedsShowEachFrameForLess)
{
    // Each of speeds 0 to 4 must give a strictly shorter interval than the one before.
    // Out-of-range speeds are checked separately: large ones stay at 30 ms or more, and negative
    // ones act as speed 0.
    for (int speed = 0; speed < 4; ++speed)
        EXPECT_GT(KeyboardCtrl::FrameIntervalMs(speed), KeyboardCtrl::FrameIntervalMs(speed + 1));
    EXPECT_GE(KeyboardCtrl::FrameIntervalMs(1000), 30) << "a huge speed does not spin the processor";
    EXPECT_EQ(KeyboardCtrl::FrameIntervalMs(-5), KeyboardCtrl::FrameIntervalMs(0));
}

TEST_F(KeyboardPicture, AFrameRepaintsOnlyTheKeysThatChange)
{
    picture_->SetLightModeData(Frames(2, {2}));
    // Speed 4 is the fastest speed checked above, which keeps the wait for the next frame short.
    picture_->SetLightSpeed(4);
    picture_->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    PaintWatch watch;
    picture_->GetWidget()->installEventFilter(&watch);
    // The first show paints the whole picture; what follows must be the
    // changing keys only, even as the pointer enters the picture.
    ASSERT_TRUE(PumpUntil([&] { return watch.paints > 0; }));
    // The enter event is handled at once, but any repaint it asks for through update() arrives
    // through the event loop after the counters are reset, so it is also held to the changed key's
    // rectangle.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), picture_->GetWidget()->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(picture_->GetWidget(), &enter);
    watch.painted = {};
    watch.paints = 0;
    const int before = picture_->GetPreviewFrame();
    // Waits for a frame change that was actually painted, not only for the frame index to step.
    ASSERT_TRUE(PumpUntil([&] { return picture_->GetPreviewFrame() != before && watch.paints > 0; }));
    picture_->GetWidget()->removeEventFilter(&watch);
    const QRect changed(110, 10, 40, 40); // key 0x05 at scale 1
    // With Frames(2, {2}) only key index 2 (0x05) differs between frames; the painted area may
    // reach at most 3 pixels past its rectangle on each side.
    EXPECT_TRUE(changed.adjusted(-3, -3, 3, 3).contains(watch.painted.boundingRect()))
        << "painted " << watch.painted.boundingRect().x() << "," << watch.painted.boundingRect().y() << " "
        << watch.painted.boundingRect().width() << "x" << watch.painted.boundingRect().height();
}

TEST_F(KeyboardPicture, KeyColoursAreKeptPerKeyAndCleared)
{
    // 0x99 is not among the six keys: setting it is ignored, and reading it gives 0, the same as a
    // key with no colour.
    picture_->SetKeyColor(0x04, 0xFFFF0000);
    picture_->SetKeyColor(0x99, 0xFF00FF00); // no such key
    EXPECT_EQ(picture_->GetKeyColor(0x04), 0xFFFF0000u);
    EXPECT_EQ(picture_->GetKeyColor(0x05), 0u);
    EXPECT_EQ(picture_->GetKeyColor(0x99), 0u);
    // GetKeyItems keeps the order in which the keys were added, so index 1 is 0x04.
    const std::vector<KeyboardCtrl::KeyItem> items = picture_->GetKeyItems();
    ASSERT_EQ(items.size(), kKeyCount);
    EXPECT_EQ(items[1].code, 0x04u);
    EXPECT_EQ(items[1].color, 0xFFFF0000u);

    // ResetAllItemsColor gives every key the same colour; SetLightModeColor(0, 0) must then bring
    // every key back to 0.
    picture_->ResetAllItemsColor(0xFF0000FF);
    EXPECT_EQ(picture_->GetKeyColor(0x2C), 0xFF0000FFu);
    picture_->SetLightModeColor(0, 0);
    for (const KeyboardCtrl::KeyItem& item : picture_->GetKeyItems())
        EXPECT_EQ(item.color, 0u);
}

TEST_F(KeyboardPicture, AClickWhileEditingTogglesTheKeyAndReportsItsCode)
{
    // In custom mode with key colour display on, each click toggles a key between a colour and 0
    // and makes it the selected key.
    picture_->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    picture_->SetKeyColorDisplay(true);
    // Widget point 90,40 lies inside key 0x04's rectangle 60,10,100,50.
    Click({10 + 80, 10 + 30}); // key 0x04
    picture_->PerformKeyClick(0x05);
    picture_->PerformKeyClick(0x05);
    EXPECT_NE(picture_->GetKeyColor(0x04), 0u);
    EXPECT_EQ(picture_->GetKeyColor(0x05), 0u) << "clicked twice";
    EXPECT_EQ(picture_->GetSelectedKey(), 0x05u);

    // x 200 is past the first row's last key, which ends at 150, and y 30 is above the second row,
    // so no key is hit.
    Click({200, 30}); // beside every key
    picture_->PerformKeyClick(0x99);
    const std::vector<Notification> clicks = Clicks();
    // Five clicks in all: 0x04, 0x05 twice, the miss and the unknown 0x99. Both the miss and 0x99
    // report kNoKey.
    ASSERT_EQ(clicks.size(), 5u);
    EXPECT_EQ(clicks[0].wParam, 0x04u);
    EXPECT_EQ(clicks[1].wParam, 0x05u);
    EXPECT_EQ(clicks[3].wParam, KeyboardCtrl::kNoKey);
    EXPECT_EQ(clicks[4].wParam, KeyboardCtrl::kNoKey);

    // Disabled, the picture takes no clicks; in the preview a click selects
    // without painting.
    picture_->SetEnabled(false);
    picture_->PerformKeyClick(0x06);
    EXPECT_EQ(Clicks().size(), 5u);
    picture_->SetEnabled(true);
    picture_->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    picture_->PerformKeyClick(0x06);
    EXPECT_EQ(picture_->GetKeyColor(0x06), 0u);
    EXPECT_EQ(picture_->GetSelectedKey(), 0x06u);
}

TEST_F(KeyboardPicture, ScreenshotsOfPreviewAndCustomColours)
{
    // Screenshots go to ORVA_TEST_ARTIFACTS when it is set, otherwise to an artifacts folder
    // beside the working directory; mkpath also succeeds when the folder already exists.
    QString folder = qEnvironmentVariable("ORVA_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::current().absoluteFilePath(QStringLiteral("../artifacts"));
    ASSERT_TRUE(QDir().mkpath(folder));

    std::vector<uint8_t> rainbow;
    for (size_t k = 0; k < kKeyCount; ++k)
        rainbow.push_back(static_cast<uint8_t>((k * 2 << 4) | (15 - k)));
    picture_->SetLightModeData(rainbow);
    picture_->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    const QImage preview = dialog_.GetWidget()->grab().toImage();
    EXPECT_TRUE(preview.save(folder + QStringLiteral("/lighting-picture-preview.png")));

    picture_->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    picture_->SetKeyColorDisplay(true);
    picture_->PerformKeyClick(0x04);
    picture_->PerformKeyClick(0x2C);
    const QImage custom = dialog_.GetWidget()->grab().toImage();
    EXPECT_TRUE(custom.save(folder + QStringLiteral("/lighting-picture-custom.png")));
    // The two grabs must differ, which shows that the mode switch and the two clicked keys changed
    // what is drawn.
    EXPECT_NE(preview, custom);
}

} // namespace
