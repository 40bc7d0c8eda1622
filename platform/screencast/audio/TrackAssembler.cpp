#include "TrackAssembler.h"

#include <algorithm>
#include <cmath>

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

std::optional<int64_t> TrackAssembler::timelineUsOf(double beginUs, int64_t frame) const
{
    return m_clock.toTimelineUs(int64_t(std::llround(beginUs + double(frame) * MicrosecondsPerFrame)));
}

void TrackAssembler::push(double firstSampleUs, const Sample* samples, int frames)
{
    if (frames <= 0)
        return;
    const double beginUs = firstSampleUs + double(m_shiftUs);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Split the chunk until each part lies in one stretch of the timeline (no
    // start or pause inside) or is a single frame: a pause cuts at the sample.
    std::vector<std::pair<int64_t, int64_t>> parts { { 0, frames } };
    while (!parts.empty()) {
        const auto [from, to] = parts.back();
        parts.pop_back();
        const std::optional<int64_t> first = timelineUsOf(beginUs, from);
        const std::optional<int64_t> last = timelineUsOf(beginUs, to - 1);
        const double spanUs = double(to - 1 - from) * MicrosecondsPerFrame;
        if (first && last && std::abs(double(*last - *first) - spanUs) <= 2.0) {
            placeLocked(double(*first), samples, from, to);
        } else if (to - from > 1) {
            const int64_t middle = from + (to - from) / 2;
            // Later part first on the stack's bottom: parts are placed in order.
            parts.push_back({ middle, to });
            parts.push_back({ from, middle });
        }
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
