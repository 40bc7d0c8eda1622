#pragma once

#include "audio/AudioFormat.h"
#include "output/RecordingClock.h"

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace screencast::audio {

// Turns one source's timestamped sound into a continuous track on the
// recording's timeline (RecordingClock): what was captured while paused is cut at the exact
// sample, and where nothing was captured (before the source delivered, after it
// was lost, when a chunk came too late) the track holds silence. Sound comes in
// on the capture thread and is taken out by the writer.
class TrackAssembler {
public:
    // shiftUs moves the source against the timeline: positive is later.
    TrackAssembler(const RecordingClock& clock, int64_t shiftUs);

    // frames of interleaved samples whose first one was captured at the monotonic instant firstSampleUs.
    void push(double firstSampleUs, const Sample* samples, int frames);

    // The file position, in frames, up to which the source's sound has arrived.
    int64_t arrivedFrames() const;
    int64_t takenFrames() const;

    // The track from the end of the last take up to endFrame (interleaved samples).
    std::vector<Sample> take(int64_t endFrame);

private:
    struct Piece {
        int64_t frame = 0;
        std::vector<Sample> samples;
        int64_t endFrame() const { return frame + int64_t(samples.size()) / Channels; }
    };

    // Places frames [from, to) of a chunk, the first of them at timelineUs.
    void placeLocked(double timelineUs, const Sample* samples, int64_t from, int64_t to);
    // The capture instant of a chunk's frame.
    static int64_t frameUs(double beginUs, int64_t frame);

    const RecordingClock& m_clock;
    const int64_t m_shiftUs;
    mutable std::mutex m_mutex;
    std::deque<Piece> m_pieces;
    bool m_placedAny = false;
    int64_t m_arrivedFrames = 0;
    int64_t m_takenFrames = 0;
};

} // namespace screencast::audio
