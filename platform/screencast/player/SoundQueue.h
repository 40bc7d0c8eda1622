#pragma once

#include "audio/AudioFormat.h"

#include <cstdint>
#include <deque>
#include <mutex>

namespace screencast::player {

// Sound decoded ahead of the sound output, placed on the movie's timeline in
// frames of the engine's format: the reader's thread appends, the output takes.
// What the output asks for before its sound arrived is silence, and sound that
// arrives for a time already played is dropped, so that the frames the output
// took always count the movie's time.
class SoundQueue {
public:
    // Empties the queue; the output goes on from positionS.
    void reset(double positionS);
    // Sound following what was appended since the last reset; the first sound
    // after it starts at firstFrame.
    void append(int64_t firstFrame, const audio::Sample* samples, int64_t frames);
    // Fills frames of output at the output's place, and moves that on.
    void take(audio::Sample* output, int64_t frames);
    // Where the queued sound ends: the output's place when nothing is queued.
    int64_t queuedUntilFrame() const;

private:
    mutable std::mutex m_mutex;
    std::deque<audio::Sample> m_samples;
    int64_t m_firstFrame = 0; // the frame of m_samples' first sample
    int64_t m_outputFrame = 0; // the frame the output takes next
};

} // namespace screencast::player
