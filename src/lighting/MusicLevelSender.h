#pragma once

#include "lighting/AudioCapture.h"
#include "lighting/LightSettings.h"

#include <functional>

// Turns each captured packet into one level report while the lighting page
// shows a music mode; otherwise packets are dropped. The music settings are
// read at each packet, so a change on the page reaches the next report.
//
// Threads: the calls below run on the capture thread; the hooks must be safe
// to call from there.
class MusicLevelSender : public AudioReceiver {
public:
    struct Hooks {
        // Whether the lighting page is shown with a music mode.
        std::function<bool()> musicShown;
        // The level report to the keyboard (style, value 0 .. 255).
        std::function<void(int32_t style, int32_t value)> send;
        // The same value on the keyboard picture.
        std::function<void(int32_t value)> show;
        // Whether sound output can be heard.
        std::function<void(bool heard)> heard;
    };

    MusicLevelSender(const MusicSettings& settings, Hooks hooks);

    void OnMusicData(std::span<const int16_t> samples) override;
    void OnCaptureHeard(bool heard) override;

private:
    const MusicSettings& settings_;
    Hooks hooks_;
};
