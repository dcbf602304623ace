/*
 * Shows the keyboard's light modes and turns the user's choices of mode, brightness, speed, custom
 * per-key slot and music settings into stored settings and device commands. Control events arrive
 * through the routes declared in DeclareRoutes. A mode choice goes through ShowSelectedMode and
 * ShowLightMode, which read the stored LightSetting of the current profile and mode, show or hide
 * the control groups to match and then queue the send-light-mode task. Controls are looked up by
 * id on each use rather than held. An audio capture thread runs from Start to Stop; its
 * MusicLevelSender hooks read pageShown_ and currentModeFlags_ and draw on the picture through
 * UiCall.
 */
#include "lighting/LightingPage.h"

#include "base/Numbers.h"
#include "base/Trace.h"
#include "lighting/AudioCapture.h"
#include "lighting/LightingIds.h"
#include "lighting/MusicLevelSender.h"
#include "lighting/PulseAudioSource.h"
#include "protocol/KeyboardAccess.h"
#include "protocol/LightingCommands.h"
#include "pagekit/PageContext.h"
#include "pagekit/PageLinks.h"
#include "pagekit/RouteTable.h"
#include "pagekit/Selection.h"
#include "pagekit/TaskIds.h"
#include "pagekit/TaskSink.h"
#include "pagekit/TaskTable.h"
#include "pagekit/TextCatalogue.h"
#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"
#include "ui/CArea.h"
#include "ui/DListBox.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MButton.h"
#include "ui/MComboBox.h"
#include "ui/MDialog.h"
#include "ui/MSlider.h"
#include "ui/MText.h"
#include "ui/UiCall.h"

using namespace lighting_ids;

namespace {

// Until a layout gives the sliders their maxima.
constexpr int kInitialSliderMax = 4;
// Position given to both sliders in Build, inside the initial 0..4 range.
constexpr int kInitialSliderPos = 3;
// The gain slider runs 0..200 and starts at 100, which ReadMusicSettings turns into a gain of 2.0.
constexpr int kGainMax = 200;
constexpr int kInitialGain = 100;
// Slider position to gain factor: 0..200 becomes 0.0..4.0, for example 150 / 50 = 3.0.
constexpr float kGainDivisor = 50.0f;
// Capture intervals in milliseconds, offered in the interval list; the first is also the interval
// the capture starts with.
constexpr int kIntervals[] = {33, 66, 99};
// The level bar on the picture during a music mode.
constexpr MColor kMusicBarColor = 0xFF00B4FF;

} // namespace

// Nothing is created here: controls come in Build and the capture thread in Start.
LightingPage::LightingPage(PageContext& context, AudioSourceFactory audioSources)
    : PageModule(context), audioSources_(std::move(audioSources))
{
}

LightingPage::~LightingPage()
{
    // Ends the capture thread while the members its hooks use still exist.
    StopAudioCapture();
}

std::optional<PageTab> LightingPage::Tab() const
{
    return PageTab{kPageItem, 53, u"icon/tab_light.png", kPage, 53, u"icon/icon_lightmode.png", false, false};
}

void LightingPage::Link(PageLinks& links)
{
    // Entry points the other pages call; each runs the matching member of this page.
    links.loadLightModes = [this] { LoadLightModes(); };
    links.sendLightMode = [this] { SendLightMode(); };
    links.endPerKeyEdit = [this] { EndCustomEditOnLeave(); };
    links.selectFirstCustomSlot = [this] { SelectFirstCustomSlot(); };
}

void LightingPage::DeclareRoutes(RouteTable& routes)
{
    // The route takes any code from the mode list, but only a click is handled; any other code
    // returns 0.
    routes.AddControl(kModeList, RouteTable::kAnyCode, Name(), [this](int, int code, WParam, LParam) -> LResult {
        if (code != kNotifyClick)
            return 0;
        SelectLightMode();
        return 1;
    });
    // Picture clicks count only while the current mode carries the custom flag; the WParam carries
    // the clicked key code.
    routes.AddControl(kPicture, RouteTable::kAnyCode, Name(), [this](int, int code, WParam key, LParam) -> LResult {
        if (code != kNotifyClick || (currentModeFlags_ & kLightModeCustom) == 0)
            return 0;
        ClickCustomKey(static_cast<uint32_t>(key));
        return 1;
    });
    routes.AddControl(kBrightnessSlider, kNotifyClick, Name(), [this](int, int, WParam, LParam) -> LResult {
        ChangeBrightness();
        return 1;
    });
    routes.AddControl(kSpeedSlider, kNotifyClick, Name(), [this](int, int, WParam, LParam) -> LResult {
        ChangeSpeed();
        return 1;
    });
    routes.AddControl(kCustomSlotList, kNotifyClick, Name(), [this](int, int, WParam, LParam) -> LResult {
        ChangeCustomSlot();
        return 1;
    });
    routes.AddControl(kApplyButton, kNotifyClick, Name(), [this](int, int, WParam, LParam) -> LResult {
        ToggleCustomEdit();
        return 1;
    });
    // The capture thread reads the music settings at its next packet.
    for (int id : {kMusicStyleList, kGainSlider, kIntervalList}) {
        routes.AddControl(id, kNotifyClick, Name(), [this](int, int, WParam, LParam) -> LResult {
            ReadMusicSettings();
            return 1;
        });
    }
}

void LightingPage::RegisterTasks(TaskTable& tasks)
{
    // The task id is bound to SendLightMode, which SelectLightMode, ChooseLightMode and
    // StoreLightValue queue.
    tasks.Register(tasks::kSendLightMode, Name(), [this] { SendLightMode(); }, true);
}

void LightingPage::Build()
{
    MDialog& window = context_.window;
    MControl* page = Container();
    auto* modeFrame = window.CreateControl<CArea>(kModeFrame, {}, {}, page);
    // Every created control is checked before use, so a failed creation only leaves that control
    // out.
    if (modeFrame)
        modeFrame->SetTransparent(20, 20, MakeRgb(55, 55, 55));
    window.CreateControl<DListBox>(kModeList, {}, {}, page);
    window.CreateControl<KeyboardCtrl>(kPicture, {}, {}, page);
    auto* controlsFrame = window.CreateControl<CArea>(kControlsFrame, {}, {}, page);
    if (controlsFrame)
        controlsFrame->SetTransparent(20, 20, MakeRgb(55, 55, 55));

    window.CreateControl<MText>(kBrightnessLabel, {}, {}, page);
    auto* brightness = window.CreateControl<MSlider>(kBrightnessSlider, {}, {}, page);
    window.CreateControl<MText>(kSpeedLabel, {}, {}, page);
    auto* speed = window.CreateControl<MSlider>(kSpeedSlider, {}, {}, page);
    // Both sliders start at 0..4 until OnKeyboardSwitched sets the layout's maxima.
    for (MSlider* slider : {brightness, speed}) {
        if (slider) {
            slider->SetRange(0, kInitialSliderMax);
            slider->SetPos(kInitialSliderPos);
        }
    }
    auto* slotList = window.CreateControl<MComboBox>(kCustomSlotList, {}, {}, page);
    if (slotList) {
        slotList->SetImage(u"img_combobox.png", 4);
        // The captions are replaced by RefreshTexts at the end of Build; the item data is the slot
        // index, 0 to kCustomSlots - 1.
        for (int slot = 0; slot < kCustomSlots; ++slot)
            slotList->AddString(Text(), slot);
        slotList->SetCurSel(0);
    }
    auto* apply = window.CreateControl<MButton>(kApplyButton, {}, {}, page);
    if (apply)
        apply->SetImage(u"btn_apply.png", 4);

    window.CreateControl<MText>(kMusicStyleLabel, {}, {}, page);
    auto* musicStyle = window.CreateControl<MComboBox>(kMusicStyleList, {}, {}, page);
    window.CreateControl<MText>(kGainLabel, {}, {}, page);
    auto* gain = window.CreateControl<MSlider>(kGainSlider, {}, {}, page);
    window.CreateControl<MText>(kIntervalLabel, {}, {}, page);
    auto* interval = window.CreateControl<MComboBox>(kIntervalList, {}, {}, page);
    if (musicStyle) {
        musicStyle->SetImage(u"img_combobox.png", 4);
        // The item data 1 and 2 become music_.style in ReadMusicSettings.
        musicStyle->AddString(Text(), 1);
        musicStyle->AddString(Text(), 2);
        musicStyle->SetCurSel(0);
    }
    if (gain) {
        gain->SetRange(0, kGainMax);
        gain->SetPos(kInitialGain);
    }
    if (interval) {
        interval->SetImage(u"img_combobox.png", 4);
        // For example the entry "33ms" carries 33 as its data, which ReadMusicSettings takes as
        // the interval.
        for (int ms : kIntervals)
            interval->AddString(AsciiToText(std::to_string(ms) + "ms"), ms);
        interval->SetCurSel(0);
    }
    // Until a mode is shown only the sliders' group is there.
    ShowGroup({kCustomSlotList, kApplyButton}, false);
    // Music controls stay hidden until ShowLightMode shows a music mode.
    ShowGroup({kMusicStyleLabel, kMusicStyleList, kGainLabel, kGainSlider, kIntervalLabel, kIntervalList}, false);
    // The notice is a sentence: it wraps within its box.
    window.CreateControl<MText>(kSoundNotice, {}, {}, page)->SetMultiLine(true);
    ShowGroup({kSoundNotice}, false);
    // Fills the captions of labels, button and lists in the current language.
    RefreshTexts();
}

void LightingPage::Place(int w, int h)
{
    MDialog& window = context_.window;
    // An id without a control is skipped, so placing works on a partly built page.
    auto place = [&](int id, int left, int top, int right, int bottom) {
        if (MControl* control = window.FindControl(id))
            control->SetRect(left, top, right, bottom);
    };
    // The keyboard picture is placed by the layout loader.
    place(kModeFrame, 60, 60, 260, h - 1);
    // The mode list lies exactly over its frame.
    place(kModeList, 60, 60, 260, h - 1);
    place(kControlsFrame, 280, h - 250, w - 1, h - 1);
    // The slider group and the music group share the region from x 620 to 858; ShowLightMode makes
    // at most one of them visible.
    place(kBrightnessLabel, 620, h - 230, 780, h - 200);
    place(kBrightnessSlider, 622, h - 200, 858, h - 150);
    place(kSpeedLabel, 620, h - 150, 780, h - 120);
    place(kSpeedSlider, 622, h - 120, 858, h - 70);
    place(kCustomSlotList, 350, h - 200, 588, h - 170);
    place(kApplyButton, 350, h - 150, 588, h - 120);
    place(kMusicStyleLabel, 620, h - 230, 780, h - 200);
    place(kMusicStyleList, 622, h - 200, 858, h - 170);
    place(kGainLabel, 620, h - 164, 780, h - 134);
    place(kGainSlider, 622, h - 134, 858, h - 84);
    place(kIntervalLabel, 620, h - 84, 780, h - 54);
    place(kIntervalList, 622, h - 54, 858, h - 24);
    // Spans h - 308 to h - 254, just above the controls frame, which starts at h - 250.
    place(kSoundNotice, 620, h - 308, 858, h - 254); // above the controls frame
}

void LightingPage::OnKeyboardSwitched()
{
    // The keyboard takes one byte per value: a maximum beyond it would offer
    // positions that wrap around on the keyboard.
    const LayoutDefinition layout = context_.selection.Layout();
    // Each slider gets its own maximum from the layout of the selected keyboard.
    if (Brightness())
        Brightness()->SetRange(0, SliderMaximum(layout.brightnessMax));
    if (Speed())
        Speed()->SetRange(0, SliderMaximum(layout.speedMax));
}

void LightingPage::OnPageShown(int pageItem)
{
    // Any other page item clears the flag, so IsMusicShown turns false and the capture stops
    // sending level reports.
    pageShown_ = pageItem == kPageItem;
    if (pageItem == kPageItem)
        SelectLightMode();
}

void LightingPage::OnPageLeft(int pageItem)
{
    // Only this page's item clears the flag; leaving another page leaves it as it is.
    if (pageItem == kPageItem)
        pageShown_ = false;
}

void LightingPage::Start()
{
    // Without a factory the source is null, and StartAudioCapture falls back to PulseAudioSource.
    StartAudioCapture(audioSources_ ? audioSources_() : nullptr);
}

void LightingPage::Stop()
{
    StopAudioCapture();
}

void LightingPage::RefreshTexts()
{
    const TextCatalogue& texts = context_.texts;
    MDialog& window = context_.window;
    auto setText = [&](int id, int text) {
        if (MControl* control = window.FindControl(id))
            control->SetText(texts.LoadText(text));
    };
    setText(kBrightnessLabel, lighting_texts::kBrightness);
    setText(kSpeedLabel, lighting_texts::kSpeed);
    setText(kMusicStyleLabel, lighting_texts::kMusicStyle);
    setText(kGainLabel, lighting_texts::kGain);
    setText(kIntervalLabel, lighting_texts::kInterval);
    setText(kSoundNotice, lighting_texts::kNoSoundHeard);
    // The button caption follows the editing state, so a change of language keeps "finish editing"
    // while editing.
    setText(kApplyButton, customEdit_ ? lighting_texts::kFinishEditing : lighting_texts::kApply);
    if (Slots()) {
        // The list keeps its selection: only the captions change.
        const int selected = Slots()->GetCurSel();
        Slots()->DeleteAllItems();
        for (int slot = 0; slot < kCustomSlots; ++slot)
            Slots()->AddString(texts.LoadText(lighting_texts::kCustomSlot) + AsciiToText(" " + std::to_string(slot + 1)), slot);
        Slots()->SetCurSel(selected < 0 ? 0 : selected);
    }
    if (MusicStyle()) {
        const int selected = MusicStyle()->GetCurSel();
        MusicStyle()->DeleteAllItems();
        MusicStyle()->AddString(texts.LoadText(lighting_texts::kRhythm), 1);
        MusicStyle()->AddString(texts.LoadText(lighting_texts::kSpectrum), 2);
        MusicStyle()->SetCurSel(selected < 0 ? 0 : selected);
    }
    if (ModeList()) {
        // modeTexts_ is rebuilt by LoadLightModes, which can run on the worker, so the lock keeps
        // the list and the ids in step.
        std::lock_guard guard(modeTextsLock_);
        // Items are renamed by index, which relies on modeTexts_ following the list order that
        // LoadLightModes gives both.
        for (size_t i = 0; i < modeTexts_.size(); ++i)
            ModeList()->ModifyItemString(static_cast<int>(i), texts.LoadText(modeTexts_[i]));
    }
}

void LightingPage::LoadLightModes()
{
    if (!ModeList())
        return;
    // One snapshot of the selection, so profile, layout and device type belong together.
    const SelectionState s = context_.selection.Get();
    const LightModeList list = LoadLightModeList(context_.profiles, s.lightProfile, s.layout, s.deviceType);
    {
        // The list items and their text ids are rebuilt together under the lock that RefreshTexts
        // also takes.
        std::lock_guard guard(modeTextsLock_);
        ModeList()->DeleteAllItems();
        modeTexts_.clear();
        for (const LightModeItem& item : list.items) {
            ModeList()->AddString(context_.texts.LoadText(item.textId), item.mode);
            modeTexts_.push_back(item.textId);
        }
    }
    currentLightMode_ = list.activeMode;
    // The last item whose mode equals the active mode is selected; when none does, the list has no
    // selection and ShowLightMode falls back to mode 0.
    int selected = -1;
    for (size_t i = 0; i < list.items.size(); ++i) {
        if (list.items[i].mode == list.activeMode)
            selected = static_cast<int>(i);
    }
    ModeList()->SetCurSel(selected);
    ShowLightMode();
}

void LightingPage::ShowLightMode()
{
    // All five controls are needed; a page not yet built is left alone.
    if (!ModeList() || !Picture() || !Brightness() || !Speed() || !Apply())
        return;
    // The mode comes from the list's selection, with mode 0 when nothing is selected.
    currentLightMode_ = ModeList()->GetCurSel() >= 0 ? static_cast<int32_t>(ModeList()->GetCurData()) : 0;
    const int32_t lightProfile = context_.selection.LightProfile();
    LightSetting setting;
    // Without a stored setting the flags and control groups keep their previous state.
    if (!context_.profiles.GetLightSetting(lightProfile, currentLightMode_, setting))
        return;
    const LightModeView view = ViewOfLightMode(setting);
    // The flags decide which controls appear, whether picture clicks count and whether the capture
    // sends levels.
    currentModeFlags_ = setting.config_func;
    // Stores the shown mode as the profile's active one, which LoadLightModes selects next time.
    context_.profiles.SetActiveLightMode(lightProfile, currentLightMode_);
    Picture()->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);

    // The sliders and the music controls share one region: a music mode
    // shows its own controls there.
    const bool sliders = !view.musicShown;
    ShowGroup({kBrightnessLabel, kBrightnessSlider}, sliders && view.brightnessShown);
    Brightness()->SetPos(view.brightness);
    ShowGroup({kSpeedLabel, kSpeedSlider}, sliders && view.speedShown);
    Speed()->SetPos(view.speed);
    // The picture animates at the stored speed only when the mode has a speed.
    if (view.speedShown)
        Picture()->SetLightSpeed(view.speed);

    if (view.customShown) {
        Picture()->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
        Picture()->SetKeyColorDisplay(true);
        Picture()->SetLightModeColor(0, 0);
        ShowGroup({kCustomSlotList, kApplyButton}, true);
        // Showing a custom mode starts outside editing; no end command is sent here.
        customEdit_ = false;
        Apply()->SetText(context_.texts.LoadText(lighting_texts::kApply));
        // Re-enables the controls that an edit in progress had disabled.
        EnableGroup({kBrightnessSlider, kCustomSlotList}, true);
        // The picture takes key clicks only after ToggleCustomEdit starts editing.
        Picture()->SetEnabled(false);
        LoadSlotColours();
    } else {
        Picture()->SetKeyColorDisplay(false);
        ShowGroup({kCustomSlotList, kApplyButton}, false);
        Picture()->SetEnabled(true);
    }
    if (view.musicShown)
        Picture()->SetKeyboardCtrlMode(KeyboardCtrl::kModeMusic);
    ShowGroup({kMusicStyleLabel, kMusicStyleList, kGainLabel, kGainSlider, kIntervalLabel, kIntervalList},
              view.musicShown);
    // Read by ShowSoundNotice, also on behalf of the capture thread.
    musicControlsShown_ = view.musicShown;
    ShowSoundNotice();
    // Preview frames are loaded once per mode and cached by PreviewFrames.
    if (view.previewFrames)
        Picture()->SetLightModeData(PreviewFrames(currentLightMode_));
}

void LightingPage::SelectLightMode()
{
    // A music mode returns false: nothing is queued and no wait dialog appears.
    if (!ShowSelectedMode())
        return;
    context_.tasks.Queue(tasks::kSendLightMode);
    context_.tasks.ShowWait();
}

bool LightingPage::ShowSelectedMode()
{
    if (!Picture())
        return false;
    // The picture is enabled first; ShowLightMode and the custom branch below may disable it
    // again.
    Picture()->SetEnabled(true);
    ShowLightMode();
    // The flags ShowLightMode just set, or the previous ones when the mode had no stored setting.
    const int32_t flags = currentModeFlags_;
    if ((flags & kLightModeCustom) != 0) {
        Picture()->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
        Picture()->SetEnabled(false);
    } else if ((flags & kLightModeMusic) != 0) {
        // Music modes are driven by level reports alone.
        ReadMusicSettings();
        Picture()->SetKeyboardCtrlMode(KeyboardCtrl::kModeMusic);
        return false;
    } else {
        Picture()->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    }
    return true;
}

bool LightingPage::ChooseLightMode(int32_t mode)
{
    if (!ModeList())
        return false;
    int index = -1;
    // The first item carrying the mode is taken; the loop stops once it is found.
    for (int i = 0; i < ModeList()->GetItemCount() && index < 0; ++i) {
        if (ModeList()->GetItemData(i) == mode)
            index = i;
    }
    if (index < 0)
        return false;
    // The list is locked while custom colours are edited; the edit ends as
    // when the page is left.
    EndCustomEditOnLeave();
    ModeList()->SetCurSel(index);
    if (ShowSelectedMode())
        context_.tasks.QueueOnce(tasks::kSendLightMode);
    return true;
}

std::optional<bool> LightingPage::StoreLightValue(LightValue which, int32_t value)
{
    const int32_t lightProfile = context_.selection.LightProfile();
    LightSetting setting;
    // No stored setting for the current mode: nothing changes and the caller gets no value.
    if (!context_.profiles.GetLightSetting(lightProfile, currentLightMode_, setting))
        return std::nullopt;
    if (which == LightValue::Brightness) {
        setting.brightness = value;
        if (Brightness())
            Brightness()->SetPos(value);
    } else {
        setting.speed = value;
        if (Speed())
            Speed()->SetPos(value);
        if (Picture())
            Picture()->SetLightSpeed(value);
    }
    // A failed update returns no value even though the slider has already moved.
    if (!context_.profiles.UpdateLightSetting(lightProfile, currentLightMode_, setting))
        return std::nullopt;
    // A send that waits reads the value just stored; one that runs may have
    // read the old one, so another is queued behind it.
    return context_.tasks.QueueOnce(tasks::kSendLightMode);
}

void LightingPage::ChangeBrightness()
{
    // The wait dialog appears only when a send was queued for this change.
    if (Brightness() && StoreLightValue(LightValue::Brightness, Brightness()->GetPos()).value_or(false))
        context_.tasks.ShowWait();
}

void LightingPage::ChangeSpeed()
{
    if (Speed() && StoreLightValue(LightValue::Speed, Speed()->GetPos()).value_or(false))
        context_.tasks.ShowWait();
}

void LightingPage::SendLightMode()
{
    // The selected slot is sent with every mode, custom or not.
    const int32_t slot = CustomSlot();
    Commands().SendLightMode({context_.selection.LightProfile(), currentLightMode_, slot});
}

void LightingPage::LoadSlotColours()
{
    if (!Picture())
        return;
    // Draws each stored key colour of the selected slot onto the picture.
    for (const KeyColour& key : LoadCustomSlot(context_.profiles, CustomSlot()))
        Picture()->SetKeyColor(key.code, key.colour);
}

void LightingPage::ToggleCustomEdit()
{
    if (!Picture() || !Apply())
        return;
    const int32_t slot = CustomSlot();
    // Entering editing clears the slot in the store, blanks the picture, locks mode list,
    // brightness and slot list, enables the picture and tells the keyboard that editing begins.
    if (!customEdit_) {
        Apply()->SetText(context_.texts.LoadText(lighting_texts::kFinishEditing));
        ClearCustomSlot(context_.profiles, slot);
        Picture()->SetLightModeColor(0, 0);
        EnableGroup({kModeList, kBrightnessSlider, kCustomSlotList}, false);
        Picture()->SetEnabled(true);
        Commands().SendCustomLightBegin(slot);
        customEdit_ = true;
        return;
    }
    // Leaving editing reverses each step and tells the keyboard that editing of the slot ends.
    Apply()->SetText(context_.texts.LoadText(lighting_texts::kApply));
    EnableGroup({kModeList, kBrightnessSlider, kCustomSlotList}, true);
    Picture()->SetEnabled(false);
    Commands().SendCustomLightEnd(slot);
    customEdit_ = false;
}

void LightingPage::ClickCustomKey(uint32_t keyCode)
{
    if (!Picture())
        return;
    const int32_t slot = CustomSlot();
    // Every key on the picture is stored, not only the clicked one, so the slot is replaced as a
    // whole.
    const std::vector<KeyboardCtrl::KeyItem> items = Picture()->GetKeyItems();
    std::vector<KeyColour> keys;
    keys.reserve(items.size());
    bool known = false;
    for (const KeyboardCtrl::KeyItem& item : items) {
        keys.push_back({item.code, item.color});
        // Records whether the clicked code belongs to one of the picture's keys.
        known = known || item.code == keyCode;
    }
    if (!StoreCustomSlot(context_.profiles, context_.selection.LightProfile(), slot, keys))
        Trace("lighting", "custom slot %d could not be stored; it keeps its previous keys", slot + 1);
    // A click beside the keys names no key: the keyboard gets nothing.
    if (keyCode != 0 && known)
        Commands().SendCustomLightKey(keyCode, Picture()->GetKeyColor(keyCode) != 0);
}

void LightingPage::ChangeCustomSlot()
{
    if (!Picture())
        return;
    const LightSelection selection{context_.selection.LightProfile(), currentLightMode_, CustomSlot()};
    // When the send fails, the picture keeps the colours it shows.
    if (!Commands().SendLightModeForSlot(selection))
        return;
    Picture()->SetLightModeColor(0, 0);
    LoadSlotColours();
}

void LightingPage::EndCustomEditOnLeave()
{
    // Does nothing outside editing, so it can be called on any leave.
    if (!customEdit_)
        return;
    customEdit_ = false;
    if (Apply())
        Apply()->SetText(context_.texts.LoadText(lighting_texts::kApply));
    EnableGroup({kModeList, kBrightnessSlider, kCustomSlotList}, true);
    if (Picture())
        Picture()->SetEnabled(false);
    // Editing ends for the slot selected now, the one the edit began with since the slot list was
    // locked.
    Commands().SendCustomLightEnd(CustomSlot());
}

void LightingPage::SelectFirstCustomSlot()
{
    if (Slots())
        Slots()->SetCurSel(0);
}

int32_t LightingPage::CustomSlot() const
{
    // No slot list or no selection both mean slot 0.
    const int selected = Slots() ? Slots()->GetCurSel() : 0;
    return selected < 0 ? 0 : selected;
}

LightingCommands LightingPage::Commands() const
{
    const SelectionState s = context_.selection.Get();
    // Built anew on each call from the current selection and the task table's stop token.
    return LightingCommands(context_.profiles, context_.keyboard.Commands(s.deviceType, s.devicePosition,
                                                                          context_.tasks.TaskStopToken()));
}

void LightingPage::ShowGroup(std::initializer_list<int> ids, bool visible)
{
    for (int id : ids) {
        if (MControl* control = context_.window.FindControl(id))
            control->SetVisible(visible);
    }
}

void LightingPage::EnableGroup(std::initializer_list<int> ids, bool enabled)
{
    for (int id : ids) {
        if (MControl* control = context_.window.FindControl(id))
            control->SetEnabled(enabled);
    }
}

void LightingPage::ReadMusicSettings()
{
    // The style is the item data, 1 or 2.
    if (MusicStyle())
        music_.style = static_cast<int32_t>(MusicStyle()->GetCurData());
    // Slider position over 50, for example 100 gives 2.0.
    if (Gain())
        music_.gain = static_cast<float>(Gain()->GetPos()) / kGainDivisor;
    if (Interval()) {
        // An item data of 0 leaves the previous interval in place.
        if (const int64_t ms = Interval()->GetCurData(); ms != 0)
            music_.intervalMs = static_cast<int32_t>(ms);
    }
}

bool LightingPage::IsMusicShown() const
{
    // Called from the capture thread; both values are atomics written on other threads.
    return pageShown_.load() && (currentModeFlags_.load() & kLightModeMusic) != 0;
}

void LightingPage::StartAudioCapture(std::unique_ptr<AudioSource> source)
{
    // A second call while capture runs keeps the running thread.
    if (capture_)
        return;
    if (!source)
        source = std::make_unique<PulseAudioSource>();
    // Every hook runs on the capture thread; the ones that touch controls go through UiCall.
    MusicLevelSender::Hooks hooks;
    hooks.musicShown = [this] { return IsMusicShown(); };
    hooks.send = [this](int32_t style, int32_t value) { SendMusicLevel(style, value); };
    hooks.show = [this](int32_t value) { ShowMusicLevel(value); };
    hooks.heard = [this](bool heard) {
        soundHeard_ = heard;
        ShowSoundNotice();
    };
    musicSender_ = std::make_unique<MusicLevelSender>(music_, std::move(hooks));
    // Starts with the first interval, the one the interval list selects in Build.
    music_.intervalMs = kIntervals[0];
    // The capture holds the sender by reference, so StopAudioCapture releases the capture before
    // the sender.
    capture_ = std::make_unique<AudioCapture>(std::move(source), *musicSender_, music_.intervalMs);
    capture_->Start();
}

void LightingPage::StopAudioCapture()
{
    if (!capture_)
        return;
    // The thread may be waiting for the UI thread (the picture, the notice):
    // keep serving it until the thread has ended.
    capture_->RequestStop();
    WaitServingUiCalls([this] { return capture_->HasStopped(); }, -1);
    // After the thread has ended, the capture and then the sender it used are released.
    capture_->Stop();
    capture_.reset();
    musicSender_.reset();
}

void LightingPage::SendMusicLevel(int32_t style, int32_t value)
{
    // Not Commands(): the level path reads only the target, not the whole selection.
    context_.keyboard.Commands(context_.selection.DeviceType(), context_.selection.DevicePosition())
        .SendMusicLevel(style, value);
}

void LightingPage::ShowMusicLevel(int32_t value)
{
    if (!Picture())
        return;
    // The drawing runs on the UI thread, where the picture's mode can change.
    UiCall([&] {
        // The page may have moved on while the packet was handled.
        if (Picture()->GetKeyboardCtrlMode() != KeyboardCtrl::kModeMusic)
            return;
        const int width = Picture()->GetPictureWidth();
        // For example, width 800 and half of kLightValueMax give a reach of 400: keys whose left
        // edge lies below 400 light up.
        const int reach = width * value / kLightValueMax;
        for (const KeyboardCtrl::KeyItem& key : Picture()->GetKeyItems()) {
            // A value of 0 clears every key.
            const MColor colour = value > 0 && key.rect.left < reach ? kMusicBarColor : 0;
            // Only keys whose colour changes are redrawn.
            if (key.color != colour)
                Picture()->SetKeyColor(key.code, colour);
        }
    });
}

void LightingPage::ShowSoundNotice()
{
    // Decided on the UI thread, where the shown mode changes: a report of the
    // capture that arrives as a plain mode is chosen must not show the notice
    // over it.
    UiCall([this] { ShowGroup({kSoundNotice}, musicControlsShown_.load() && !soundHeard_.load()); });
}

DListBox* LightingPage::ModeList() const
{
    return context_.window.FindControl<DListBox>(kModeList);
}

KeyboardCtrl* LightingPage::Picture() const
{
    return context_.window.FindControl<KeyboardCtrl>(kPicture);
}

MSlider* LightingPage::Brightness() const
{
    return context_.window.FindControl<MSlider>(kBrightnessSlider);
}

MSlider* LightingPage::Speed() const
{
    return context_.window.FindControl<MSlider>(kSpeedSlider);
}

MComboBox* LightingPage::Slots() const
{
    return context_.window.FindControl<MComboBox>(kCustomSlotList);
}

MControl* LightingPage::Apply() const
{
    return context_.window.FindControl<MControl>(kApplyButton);
}

MComboBox* LightingPage::MusicStyle() const
{
    return context_.window.FindControl<MComboBox>(kMusicStyleList);
}

MSlider* LightingPage::Gain() const
{
    return context_.window.FindControl<MSlider>(kGainSlider);
}

MComboBox* LightingPage::Interval() const
{
    return context_.window.FindControl<MComboBox>(kIntervalList);
}

const std::vector<uint8_t>& LightingPage::PreviewFrames(int32_t mode)
{
    std::lock_guard guard(previewsLock_);
    const auto found = previews_.find(mode);
    if (found != previews_.end())
        return found->second;
    // A miss loads the frames once and keeps them; references into the std::map stay valid when
    // later modes are added.
    return previews_.emplace(mode, LoadPreviewFrames(context_.lightFrames, mode)).first->second;
}
