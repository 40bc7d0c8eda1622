#include "audio/TrackAssembler.h"

#include <algorithm>
#include <cmath>
#include <limits>

using screencast::audio::TrackAssembler;

namespace {

// Consecutive chunks of a source must land side by side. The capture's times
// move a little as they follow the device's clock and tighten their estimate:
// a chunk within this many frames (10 ms) of the end of the one before goes right
// after it, and the track catches up with the capture's time by a frame per chunk
// at most, a repeated or left-out frame that nobody hears, where a jump would be
// a gap or a cut. Sound lost in the server moves the times by more: a gap.
constexpr int64_t FollowFrames = 480;
// Differences below half a millisecond are left alone, so that the rounding of
// the times does not repeat and drop frames by turns.
constexpr int64_t CatchUpFromFrames = 24;
// Pieces this short (the edges of a pause) go in as they are.
constexpr int64_t MinCatchUpPieceFrames = 64;

} // namespace

TrackAssembler::TrackAssembler(const RecordingClock& clock, int64_t shiftUs)
    : m_clock(clock)
    , m_shiftUs(shiftUs)
{
}

int64_t TrackAssembler::frameUs(double beginUs, int64_t frame)
{
    return int64_t(std::llround(beginUs + double(frame) * MicrosecondsPerFrame));
}

void TrackAssembler::push(double firstSampleUs, const Sample* samples, int frames)
{
    if (frames <= 0)
        return;
    const double beginUs = firstSampleUs + double(m_shiftUs);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cut the chunk where the timeline starts, pauses or resumes: a pause cuts at the sample.
    for (int64_t from = 0; from < frames;) {
        const RecordingClock::Span span = m_clock.spanAt(frameUs(beginUs, from));
        int64_t to = frames;
        if (span.untilUs != std::numeric_limits<int64_t>::max()) {
            // The first frame captured at or after the change.
            to = std::clamp(int64_t(std::ceil((double(span.untilUs) - beginUs) / MicrosecondsPerFrame)) - 1, from + 1,
                int64_t(frames));
            while (to < frames && frameUs(beginUs, to) < span.untilUs)
                ++to;
        }
        if (span.timelineUs)
            placeLocked(double(*span.timelineUs), samples, from, to);
        from = to;
    }
}

void TrackAssembler::placeLocked(double timelineUs, const Sample* samples, int64_t from, int64_t to)
{
    int64_t frame = std::llround(timelineUs / MicrosecondsPerFrame);
    const int64_t behindFrames = frame - m_arrivedFrames;
    std::vector<Sample> piece(samples + from * Channels, samples + to * Channels);
    if (m_placedAny && std::abs(behindFrames) <= FollowFrames) {
        frame = m_arrivedFrames;
        const bool catchUp = std::abs(behindFrames) >= CatchUpFromFrames && to - from >= MinCatchUpPieceFrames;
        if (catchUp && behindFrames > 0)
            piece.insert(piece.begin(), samples + from * Channels, samples + (from + 1) * Channels);
        else if (catchUp)
            piece.erase(piece.begin(), piece.begin() + Channels);
    }
    m_placedAny = true;
    // Consecutive single frames around a cut extend the piece before them.
    if (!m_pieces.empty() && m_pieces.back().endFrame() == frame)
        m_pieces.back().samples.insert(m_pieces.back().samples.end(), piece.begin(), piece.end());
    else
        m_pieces.push_back(Piece { frame, std::move(piece) });
    m_arrivedFrames = std::max(m_arrivedFrames, m_pieces.back().endFrame());
}

int64_t TrackAssembler::arrivedFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrivedFrames;
}

int64_t TrackAssembler::takenFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_takenFrames;
}

std::vector<screencast::audio::Sample> TrackAssembler::take(int64_t endFrame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (endFrame <= m_takenFrames)
        return {};
    std::vector<Sample> track(size_t(endFrame - m_takenFrames) * Channels, 0);
    for (const Piece& piece : m_pieces) {
        const int64_t from = std::max(piece.frame, m_takenFrames);
        const int64_t to = std::min(piece.endFrame(), endFrame);
        if (from < to)
            std::copy(piece.samples.begin() + (from - piece.frame) * Channels,
                piece.samples.begin() + (to - piece.frame) * Channels,
                track.begin() + (from - m_takenFrames) * Channels);
    }
    // What ends inside the take is used up; a piece reaching past it is read again next time.
    m_pieces.erase(std::remove_if(m_pieces.begin(), m_pieces.end(),
                       [endFrame](const Piece& piece) { return piece.endFrame() <= endFrame; }),
        m_pieces.end());
    m_takenFrames = endFrame;
    return track;
}
