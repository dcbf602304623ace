#pragma once

#include <cstdint>
#include <span>

// The loudness of one captured packet as the keyboard's music modes take it:
// no spectrum, one sample sets the level. The sample is the tenth from the
// end, late enough to be recent and clear of a packet's ragged tail.
inline constexpr size_t kMusicSampleFromEnd = 10;
inline constexpr int32_t kMusicValueMax = 255;

// 0 .. 128: the sample's magnitude in its high byte. Fewer than ten values
// give 0.
int32_t MusicLevelOf(std::span<const int16_t> samples);

// The level scaled by the gain, truncated, 0 .. 255.
int32_t MusicValueOf(int32_t level, float gain);
