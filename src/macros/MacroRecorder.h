#pragma once

#include "base/Text.h"
#include "macros/MacroModel.h"

#include <cstdint>
#include <functional>
#include <set>

// The rules of recording, without the key source and without the list it
// writes to: which key events become steps, the pauses between them, and
// the stop at the step limit. The page feeds it the events of the keyboard
// grab and gives it the list operations as callbacks. No Qt; one thread.
class MacroRecorder {
public:
    // What the recorder does to the step list.
    struct Sink {
        // Sets the pause of the last step in the list.
        std::function<void(int32_t delay)> setLastDelay;
        // Appends a step (pause 0).
        std::function<void(const MacroStepEntry& step)> append;
    };

    explicit MacroRecorder(Sink sink) : sink_(std::move(sink)) {}

    // storedCount: counted steps the macro has when the recording starts.
    // fixedGap is used in kDelayFixed only.
    void Start(int32_t delayMode, int32_t fixedGap, int32_t storedCount);
    // Forgets the time of the last event. Held keys are kept: a key still
    // down when a recording ends counts as a repeat when it is next pressed.
    void Stop();
    bool IsRecording() const { return recording_; }

    // One key event: the code after the generic modifiers became left-hand
    // ones, its label, and the time in milliseconds on a steady clock.
    // Repeated presses and the media and browser keys are not recorded.
    // True when the step limit was reached by this event (the caller stops
    // the recording and tells the user).
    bool OnKey(bool pressed, int32_t code, const Text& label, int64_t nowMs);

    // Media and browser keys (virtual keys 166..183) act on the system, not
    // in a macro.
    static bool IsMediaKey(int32_t code) { return code >= 166 && code <= 183; }

    int32_t Count() const { return count_; }
    int32_t DelayMode() const { return delayMode_; }
    const std::set<int32_t>& HeldKeys() const { return held_; }

private:
    // The pause since the previous appended event, capped; 0 for the first.
    int32_t ElapsedGap(int64_t nowMs);
    bool Append(bool pressed, int32_t code, const Text& label, int64_t nowMs);

    Sink sink_;
    bool recording_ = false;
    int32_t delayMode_ = kDelayRecorded;
    int32_t fixedGap_ = macro_rules::kDefaultFixedGap;
    int32_t count_ = 0;
    int64_t lastEventMs_ = 0;
    bool haveLastEvent_ = false;
    std::set<int32_t> held_;
};
