/*
 * Turns key events into macro steps: OnKey drops events while not recording and filters out
 * repeats and media keys, Append picks the pause from the delay mode and writes through the sink,
 * and ElapsedGap keeps the time of the last appended event.
 */
#include "macros/MacroRecorder.h"

void MacroRecorder::Start(int32_t delayMode, int32_t fixedGap, int32_t storedCount)
{
    delayMode_ = delayMode;
    fixedGap_ = fixedGap;
    count_ = storedCount;
    haveLastEvent_ = false;
    lastEventMs_ = 0;
    recording_ = true;
}

void MacroRecorder::Stop()
{
    recording_ = false;
    haveLastEvent_ = false;
    lastEventMs_ = 0;
}

bool MacroRecorder::OnKey(bool pressed, int32_t code, const Text& label, int64_t nowMs)
{
    if (!recording_ || code == 0 || IsMediaKey(code))
        return false;
    if (pressed) {
        // The insert fails when the code is already held, so auto-repeat presses are dropped;
        // releases always pass.
        const bool repeat = !held_.insert(code).second;
        if (repeat)
            return false;
    } else {
        held_.erase(code);
    }
    return Append(pressed, code, label, nowMs);
}

int32_t MacroRecorder::ElapsedGap(int64_t nowMs)
{
    int32_t gap = 0;
    if (haveLastEvent_) {
        const int64_t elapsed = nowMs - lastEventMs_;
        // Example: a last event at 1000 and now 1250 give 250; a clock going back, or a gap above
        // the cap, gives kMaxRecordedGap.
        gap = elapsed < 0 || elapsed > macro_rules::kMaxRecordedGap ? macro_rules::kMaxRecordedGap
                                                                    : static_cast<int32_t>(elapsed);
    }
    lastEventMs_ = nowMs;
    haveLastEvent_ = true;
    return gap;
}

bool MacroRecorder::Append(bool pressed, int32_t code, const Text& label, int64_t nowMs)
{
    int32_t gap = ElapsedGap(nowMs);
    if (delayMode_ == kDelayNone)
        gap = 0;
    else if (delayMode_ == kDelayFixed)
        gap = fixedGap_;
    // The pause belongs to the step before this one, so it goes to the last entry before the new
    // step is appended with pause 0.
    if (gap != 0 && sink_.setLastDelay)
        sink_.setLastDelay(gap);
    if (sink_.append)
        sink_.append(MacroStepEntry{label, pressed ? kStepPressed : kStepReleased, code, 0});
    ++count_;
    return count_ >= macro_rules::kMaxCountedSteps;
}
