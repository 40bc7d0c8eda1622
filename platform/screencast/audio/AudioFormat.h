#pragma once

#include <cstdint>

namespace screencast::audio {

// Every source is captured, kept and mixed in one format: 48 kHz stereo of
// 16-bit samples, which every encoder and player here takes without conversion.
constexpr int SampleRate = 48000;
constexpr int Channels = 2;
using Sample = int16_t;
constexpr int BytesPerFrame = Channels * int(sizeof(Sample));

constexpr double MicrosecondsPerFrame = 1e6 / SampleRate;

constexpr int64_t FramesFromUs(int64_t us)
{
    return us * SampleRate / 1000000;
}

} // namespace screencast::audio
