#pragma once

#include "lighting/LightSettings.h"
#include "pagekit/PageModule.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class AudioCapture;
class AudioSource;
class DListBox;
class KeyboardCtrl;
class LightingCommands;
class MComboBox;
class MControl;
class MSlider;
class MusicLevelSender;

// The lighting page: the keyboard's light modes with brightness and speed, a
// preview of each built-in effect on the keyboard picture, the three custom
// slots of per-key colours with their live editing on a legacy keyboard, and
// the controls of the music modes. It runs task 7, which sends the stored
// setting of the mode shown.
//
// Threads: LoadLightModes, ShowLightMode and SendLightMode also run on the
// worker (device ready, factory reset, task 7); everything else on the UI
// thread. The current mode and its flags are atomics because the music
// capture reads them.
class LightingPage : public PageModule {
public:
    // Where the music capture listens: the sound server unless given.
    using AudioSourceFactory = std::function<std::unique_ptr<AudioSource>()>;

    explicit LightingPage(PageContext& context, AudioSourceFactory audioSources = {});
    ~LightingPage() override;

    std::string Name() const override { return "lighting"; }
    std::optional<PageTab> Tab() const override;
    void Link(PageLinks& links) override;
    void DeclareRoutes(RouteTable& routes) override;
    void RegisterTasks(TaskTable& tasks) override;
    void Build() override;
    void Place(int width, int height) override;
    void OnKeyboardSwitched() override;
    void OnPageShown(int pageItem) override;
    void OnPageLeft(int pageItem) override;
    void Start() override;
    void Stop() override;
    void RefreshTexts() override;

    // Seeds the light profile's settings when it has none, fills the mode
    // list with the modes the keyboard is offered and shows the active one.
    void LoadLightModes();
    // Makes the listed selection the current mode and sets the page up for
    // it; a mode without a stored setting leaves the page as it was.
    void ShowLightMode();
    // The user picked a mode, or entered the page: show it and, unless it is a
    // music mode, queue task 7 behind the wait dialog.
    void SelectLightMode();
    void ChangeBrightness();
    void ChangeSpeed();
    // Task 7 and the end of device ready.
    void SendLightMode();

    // For callers outside the window, without the wait dialog: the same as
    // a click on the mode in the list; false when the list does not offer
    // it. A send that waits already takes the newest mode.
    bool ChooseLightMode(int32_t mode);
    // Stores a brightness or speed of the current mode, shows it on its
    // slider and queues the send unless one waits already. None when nothing
    // was stored; otherwise whether a send was queued for it.
    enum class LightValue { Brightness, Speed };
    std::optional<bool> StoreLightValue(LightValue which, int32_t value);

    // Per-key colours of the custom slots.
    void LoadSlotColours();
    void ToggleCustomEdit();
    void ClickCustomKey(uint32_t keyCode);
    void ChangeCustomSlot();
    // Leaving the page while editing: the keyboard is told that editing ends.
    void EndCustomEditOnLeave();
    void SelectFirstCustomSlot();

    int32_t CurrentLightMode() const { return currentLightMode_.load(); }
    int32_t CurrentModeFlags() const { return currentModeFlags_.load(); }
    bool IsCustomEditing() const { return customEdit_; }
    const MusicSettings& Music() const { return music_; }

    // The audio capture thread, from window initialisation to teardown; the
    // sound server's by default, a test's source otherwise. Stop returns once
    // the thread has ended (within one interval), serving its UI calls.
    void StartAudioCapture(std::unique_ptr<AudioSource> source = nullptr);
    void StopAudioCapture();
    // The page is shown with a music mode: captured sound becomes level reports.
    bool IsMusicShown() const;
    // Whether the capture hears the sound output (true until it knows).
    bool IsSoundHeard() const { return soundHeard_.load(); }

private:
    // Shows the mode selected in the list as the page does for a click; true
    // when its setting is to be sent (not for music modes).
    bool ShowSelectedMode();
    int32_t CustomSlot() const;
    LightingCommands Commands() const;
    void ShowGroup(std::initializer_list<int> ids, bool visible);
    void EnableGroup(std::initializer_list<int> ids, bool enabled);
    void ReadMusicSettings();
    // Capture thread: the level on the picture as a bar from the left.
    void ShowMusicLevel(int32_t value);
    void SendMusicLevel(int32_t style, int32_t value);
    // The notice under the music controls while no sound output is heard.
    void ShowSoundNotice();

    // The page's controls, looked up each time: the page is built when one
    // of them is first needed.
    DListBox* ModeList() const;
    KeyboardCtrl* Picture() const;
    MSlider* Brightness() const;
    MSlider* Speed() const;
    MComboBox* Slots() const;
    MControl* Apply() const;
    MComboBox* MusicStyle() const;
    MSlider* Gain() const;
    MComboBox* Interval() const;

    // Each mode's preview as read from the light-frame store, which does not
    // change while the program runs.
    const std::vector<uint8_t>& PreviewFrames(int32_t mode);
    std::mutex previewsLock_;
    std::map<int32_t, std::vector<uint8_t>> previews_;

    // The text id of each mode list item, for a change of language.
    mutable std::mutex modeTextsLock_;
    std::vector<int32_t> modeTexts_;
    std::atomic<int32_t> currentLightMode_{0};
    std::atomic<int32_t> currentModeFlags_{0};
    std::atomic<bool> customEdit_{false};
    MusicSettings music_;
    std::atomic<bool> pageShown_{false};
    std::atomic<bool> musicControlsShown_{false};
    std::atomic<bool> soundHeard_{true};
    AudioSourceFactory audioSources_;
    // Last, so the capture thread has ended before anything it uses goes.
    std::unique_ptr<MusicLevelSender> musicSender_;
    std::unique_ptr<AudioCapture> capture_;
};
