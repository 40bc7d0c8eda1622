#include "TrackAssembler.h"

#include <algorithm>
#include <cmath>

using screencast::audio::TrackAssembler;

namespace {

// Consecutive chunks of a source must land side by side. Rounding, and the
// source's clock being followed, move a chunk's time a little; within this many
// frames (a millisecond) it is placed right after the one before, so the sound
// has no clicks.
constexpr int64_t SnapFrames = 48;

} // namespace

TrackAssembler::TrackAssembler(const RecordingTimeline& timeline, int64_t shiftUs)
    : m_timeline(timeline)
    , m_shiftUs(shiftUs)
{
}

void TrackAssembler::push(double firstSampleUs, const Sample* samples, int frames)
{
    if (frames <= 0)
        return;
    const double beginUs = firstSampleUs + double(m_shiftUs);
    const double endUs = beginUs + frames * MicrosecondsPerFrame;
    const std::vector<RecordingTimeline::Span> spans
        = m_timeline.spansIn(int64_t(std::floor(beginUs)), int64_t(std::ceil(endUs)));

    std::lock_guard<std::mutex> lock(m_mutex);
    for (const RecordingTimeline::Span& span : spans) {
        // The chunk's frames inside the span: from the first at or after its begin to the first at or after its end.
        const auto firstInside = [&](double us) {
            return std::clamp(int64_t(std::ceil((us - beginUs) / MicrosecondsPerFrame)), int64_t(0), int64_t(frames));
        };
        const int64_t from = firstInside(double(span.beginUs));
        const int64_t to = span.endUs == INT64_MAX ? frames : firstInside(double(span.endUs));
        if (from >= to)
            continue;
        int64_t frame
            = std::llround((beginUs - double(span.beginUs) + double(span.positionUs)) / MicrosecondsPerFrame) + from;
        if (std::abs(frame - m_arrivedFrames) <= SnapFrames)
            frame = m_arrivedFrames;
        m_pieces.push_back(Piece { frame, std::vector<Sample>(samples + from * Channels, samples + to * Channels) });
        m_arrivedFrames = std::max(m_arrivedFrames, m_pieces.back().endFrame());
    }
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
