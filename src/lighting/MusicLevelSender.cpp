/*
 * Turns each captured packet into one level report. The packet's level is scaled by the gain read
 * at that moment, then shown and sent with the style read at that moment.
 */
#include "lighting/MusicLevelSender.h"

#include "lighting/MusicLevel.h"

MusicLevelSender::MusicLevelSender(const MusicSettings& settings, Hooks hooks)
    : settings_(settings), hooks_(std::move(hooks))
{
}

void MusicLevelSender::OnMusicData(std::span<const int16_t> samples)
{
    // A missing musicShown hook counts as no music mode.
    if (!hooks_.musicShown || !hooks_.musicShown())
        return;
    const int32_t value = MusicValueOf(MusicLevelOf(samples), settings_.gain.load());
    if (hooks_.show)
        hooks_.show(value);
    if (hooks_.send)
        hooks_.send(settings_.style.load(), value);
}

void MusicLevelSender::OnCaptureHeard(bool heard)
{
    if (hooks_.heard)
        hooks_.heard(heard);
}
