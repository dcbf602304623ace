/*
 * Runs the lighting page with a FakeAudioSource in place of sound capture and checks when music
 * level reports reach the keyboard, how the page shows lost sound output and how quickly capture
 * stops. Each test runs once per language id. The fixture gives the page its source through the
 * loader callback and keeps a raw pointer to script it from the test. The capture thread reads
 * that source, and the UI calls it makes are served by WaitServingUiCalls, which Until and Pause
 * use for every wait.
 */
#include "lighting/FakeAudioSource.h"
#include "lighting/LightingIds.h"
#include "lighting/LightingPage.h"

#include "base/Numbers.h"
#include "ui/DListBox.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MComboBox.h"
#include "ui/MSlider.h"
#include "ui/UiCall.h"

#include "support/PageHarness.h"
#include "support/TextFit.h"

#include <gtest/gtest.h>

namespace {

using namespace lighting_ids;
using namespace std::chrono_literals;

constexpr int32_t kStaticMode = 1;
constexpr int32_t kMusicMode = 2;
constexpr int kKeysPageItem = 1;

// The lighting page with a scripted sound source, a layout of one plain and
// one music mode, and five keys side by side in its picture.
class LightingMusic : public testing::TestWithParam<int32_t> {
protected:
    // source_ is set only when Load calls the factory, before the constructor goes on to use it.
    LightingMusic() : harness_(PageHarness::Kind::Legacy, GetParam())
    {
        page_ = &harness_.Load<LightingPage>([this] {
            auto source = std::make_unique<FakeAudioSource>();
            source_ = source.get();
            return source;
        });
        picture_ = harness_.Window().FindControl<KeyboardCtrl>(kPicture);
        // Replaces the shipped keys with five 18-pixel keys, codes 4 to 8, at 20-pixel steps
        // across a 100 x 10 picture.
        picture_->ClearItem();
        picture_->SetWidthAndHeight(100, 10);
        for (int i = 0; i < 5; ++i)
            picture_->AddKeyItem(u"k", u"", static_cast<uint32_t>(4 + i), {i * 20, 0, i * 20 + 18, 10}, {});
        LayoutDefinition layout;
        layout.defaultMode = kStaticMode;
        layout.brightnessMax = 4;
        layout.speedMax = 4;
        // Mode 1 has brightness and speed flags; mode 2 carries the music flag.
        layout.lightModes = {{u"901", kStaticMode, 3}, {u"902", kMusicMode, kLightModeMusic}};
        harness_.GetSelection().Update([&](SelectionState& s) { s.layout = layout; });
        page_->OnKeyboardSwitched();
        PageLinks::Call(harness_.Links().loadLightModes);
        harness_.Window().ShowWindow(kSwShow);
    }

    void ChooseMode(int32_t mode)
    {
        auto* modes = harness_.Window().FindControl<DListBox>(kModeList);
        for (int i = 0; i < modes->GetItemCount(); ++i) {
            if (modes->GetItemData(i) == mode)
                modes->PerformClickItem(i);
        }
    }
    std::vector<uint8_t> Levels()
    {
        std::vector<uint8_t> levels;
        for (const LoggedReport& r : harness_.Keyboard().Log())
            if (r.bytes.size() >= 7 && r.bytes[0] == 0x07 && r.bytes[1] == 0x23 && r.bytes[2] == 0x45)
                levels.push_back(r.bytes[6]);
        return levels;
    }
    // Waits while the page's UI calls from the capture thread are served.
    static bool Until(const std::function<bool()>& done) { return WaitServingUiCalls(done, 5000); }
    // Serves UI calls until the time has passed; the done check ends the wait, not a timeout.
    void Pause(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        WaitServingUiCalls([&] { return std::chrono::steady_clock::now() >= end; }, -1);
    }
    void PushPackets(int16_t tenthFromEnd, int count)
    {
        for (int i = 0; i < count; ++i) {
            // 32 silent samples with one value at index 22, the tenth from the end, so
            // tenthFromEnd is each packet's only non-zero sample.
            std::vector<int16_t> samples(32, 0);
            samples[32 - 10] = tenthFromEnd;
            source_->PushPacket(std::move(samples));
        }
    }
    MColor Colour(uint32_t code) { return picture_->GetKeyColor(code); }

    PageHarness harness_;
    LightingPage* page_ = nullptr;
    FakeAudioSource* source_ = nullptr;
    KeyboardCtrl* picture_ = nullptr;
};

TEST_P(LightingMusic, LevelsGoOutOnlyWhileTheLightingPageShowsAMusicMode)
{
    page_->OnPageShown(kPageItem);
    ChooseMode(kStaticMode);
    PushPackets(1000, 5);
    // One open shows the capture thread has started, even with a plain mode chosen.
    ASSERT_TRUE(Until([&] { return source_->opens.load() == 1; }));
    Pause(250ms);
    EXPECT_TRUE(Levels().empty()) << "a plain mode gets no level reports";

    // Gain 1.0 from the slider: 1000 >> 8 = 3.
    harness_.Window().FindControl<MSlider>(kGainSlider)->SetPos(50);
    harness_.Notify(kGainSlider, kNotifyClick);
    ChooseMode(kMusicMode);
    EXPECT_TRUE(page_->IsMusicShown());
    PushPackets(1000, 400);
    ASSERT_TRUE(Until([&] {
        const auto levels = Levels();
        // Waits for at least two level reports of 3 from the packets valued 1000.
        return std::count(levels.begin(), levels.end(), 3) >= 2;
    }));
    // The picture shows the level as a bar from the left: 3 of 255 reaches the first key only.
    ASSERT_TRUE(Until([&] { return Colour(4) != 0; }));
    EXPECT_EQ(Colour(5), 0u);
    EXPECT_EQ(picture_->GetKeyboardCtrlMode(), KeyboardCtrl::kModeMusic);

    // Another page: the capture goes on, the reports stop until the page is back.
    page_->OnPageLeft(kPageItem);
    page_->OnPageShown(kKeysPageItem);
    EXPECT_FALSE(page_->IsMusicShown());
    // The first pause lets reports already under way arrive; after it, the count must stay fixed
    // for 250 ms.
    Pause(100ms);
    const size_t away = Levels().size();
    Pause(250ms);
    EXPECT_EQ(Levels().size(), away);
    page_->OnPageShown(kPageItem);
    EXPECT_TRUE(Until([&] { return Levels().size() >= away + 2; }));
}

TEST_P(LightingMusic, TheMusicControlsSayWhenNoSoundOutputIsHeard)
{
    page_->OnPageShown(kPageItem);
    ChooseMode(kMusicMode);
    MControl* notice = harness_.Window().FindControl(kSoundNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->IsVisible());

    // With the server down, Open fails and each Read with no scripted step returns Lost; the page
    // must then show the notice.
    source_->serverUp = false;
    ASSERT_TRUE(Until([&] { return notice->IsVisible(); }));
    EXPECT_FALSE(page_->IsSoundHeard());
    const Text said = notice->GetText();
    EXPECT_EQ(said, harness_.Texts().LoadText(lighting_texts::kNoSoundHeard));
    // More than ten characters rules out an empty or missing text for this language.
    EXPECT_GT(said.size(), 10u);
    // Any text that does not fit its control in this language fails the test.
    for (const TextMisfit& misfit : FindTextMisfits(harness_.Window()))
        ADD_FAILURE() << misfit;
    harness_.Screenshot("lighting-sound-notice-" + std::to_string(GetParam()));

    // The notice belongs to the music controls.
    ChooseMode(kStaticMode);
    EXPECT_FALSE(notice->IsVisible());
    ChooseMode(kMusicMode);
    EXPECT_TRUE(notice->IsVisible());

    // The server comes back: no restart needed.
    const size_t before = Levels().size();
    source_->serverUp = true;
    ASSERT_TRUE(Until([&] { return page_->IsSoundHeard(); }));
    EXPECT_TRUE(Until([&] { return !notice->IsVisible(); }));
    // Reports resume with no restart made by the test.
    EXPECT_TRUE(Until([&] { return Levels().size() > before; }));
}

TEST_P(LightingMusic, StoppingTheCaptureEndsItWithinOneInterval)
{
    page_->OnPageShown(kPageItem);
    ChooseMode(kMusicMode);
    // Item 2 of the interval list sets 99 ms, which bounds how long stopping may take.
    harness_.Window().FindControl<MComboBox>(kIntervalList)->SetCurSel(2);
    harness_.Notify(kIntervalList, kNotifyClick);
    EXPECT_EQ(page_->Music().intervalMs.load(), 99);
    PushPackets(20000, 400);
    ASSERT_TRUE(Until([&] { return Levels().size() >= 2; }));
    const auto start = std::chrono::steady_clock::now();
    page_->StopAudioCapture();
    // StopAudioCapture must return in less than one 99 ms interval.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 99ms);
    const size_t after = Levels().size();
    // No level report may arrive once the stop has returned.
    Pause(100ms);
    EXPECT_EQ(Levels().size(), after);
}

INSTANTIATE_TEST_SUITE_P(Languages, LightingMusic, testing::Values(1033, 2052));

} // namespace
