#include "lighting/MusicLevel.h"

#include <algorithm>
#include <cmath>

int32_t MusicLevelOf(std::span<const int16_t> samples)
{
    if (samples.size() < kMusicSampleFromEnd)
        return 0;
    const int32_t sample = samples[samples.size() - kMusicSampleFromEnd];
    // -32768 has no positive 16-bit twin; as an unsigned magnitude it is 32768.
    const uint32_t magnitude = static_cast<uint16_t>(sample < 0 ? -sample : sample);
    return static_cast<int32_t>(magnitude >> 8);
}

int32_t MusicValueOf(int32_t level, float gain)
{
    const float scaled = static_cast<float>(level) * gain;
    // A negative or non-finite gain cannot come from the slider; keep the byte sane anyway.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= static_cast<float>(kMusicValueMax))
        return kMusicValueMax;
    return static_cast<int32_t>(scaled);
}
