/*
 * Holds a recording as an ordered list of spans and maps monotonic instants to file positions by
 * walking it. A start opens the first span, a pause or stop closes the last and a resume appends
 * another, so the recording runs exactly while the last span's end is Open. Public methods lock
 * the mutex, which is not recursive, so they call only the helpers ending in Locked.
 */
#include "RecordingTimeline.h"

#include <algorithm>
#include <limits>

using screencast::audio::RecordingTimeline;

namespace {

constexpr int64_t Open = std::numeric_limits<int64_t>::max();

} // namespace

bool RecordingTimeline::runningLocked() const
{
    return !m_spans.empty() && m_spans.back().endUs == Open;
}

bool RecordingTimeline::start(int64_t nowUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_spans.empty() || m_stopped)
        return false;
    m_spans.push_back(Span { nowUs, Open, 0 });
    return true;
}

bool RecordingTimeline::pause(int64_t nowUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!runningLocked())
        return false;
    // A time before the span's begin gives an empty span, never a negative length that would move
    // later positions back.
    m_spans.back().endUs = std::max(nowUs, m_spans.back().beginUs);
    return true;
}

bool RecordingTimeline::resume(int64_t nowUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_spans.empty() || runningLocked() || m_stopped)
        return false;
    const Span& last = m_spans.back();
    const int64_t beginUs = std::max(nowUs, last.endUs);
    // The pause takes no room in the file: after a span of 10 s to 15 s at position 0, one resumed
    // at 20 s gets position 5 s.
    m_spans.push_back(Span { beginUs, Open, last.positionUs + (last.endUs - last.beginUs) });
    return true;
}

void RecordingTimeline::stop(int64_t nowUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (runningLocked())
        m_spans.back().endUs = std::max(nowUs, m_spans.back().beginUs);
    m_stopped = true;
}

bool RecordingTimeline::isStarted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_spans.empty();
}

bool RecordingTimeline::isPaused() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_spans.empty() && !runningLocked() && !m_stopped;
}

int64_t RecordingTimeline::positionAtLocked(int64_t monotonicUs) const
{
    int64_t position = 0;
    for (const Span& span : m_spans) {
        // With those two spans, 17 s stops here and keeps 5 s, while 22 s goes on to 7 s.
        if (monotonicUs <= span.beginUs)
            break;
        position = span.positionUs + (std::min(monotonicUs, span.endUs) - span.beginUs);
    }
    return position;
}

int64_t RecordingTimeline::positionAt(int64_t monotonicUs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return positionAtLocked(monotonicUs);
}

std::vector<RecordingTimeline::Span> RecordingTimeline::spansIn(int64_t beginUs, int64_t endUs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Span> found;
    for (const Span& span : m_spans) {
        if (span.beginUs < endUs && beginUs < span.endUs)
            found.push_back(span);
    }
    return found;
}
