/*
 * Turns monotonic time stamps into recorded time by subtracting the start and the pauses before
 * them. start(), pause() and resume() maintain a list of pauses, the last of which may still be
 * open, and the queries walk it under the same mutex. Pauses are kept in call order, so their
 * times have to rise from call to call.
 */
#include "output/RecordingClock.h"

extern "C" {
#include <libavutil/time.h>
}

#include <algorithm>
#include <limits>

using screencast::RecordingClock;

namespace {
constexpr int64_t stillPausedUs = std::numeric_limits<int64_t>::max();
}

int64_t RecordingClock::NowUs()
{
    return av_gettime_relative();
}

void RecordingClock::start(int64_t atUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_startUs)
        return;
    m_startUs = atUs;
    // A pause asked for before the timeline ran begins with it.
    if (m_paused)
        m_pauses.push_back({ atUs, stillPausedUs });
}

void RecordingClock::pause(int64_t atUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_paused)
        return;
    m_paused = true;
    // Before the start only m_paused is set; start() then adds the entry.
    if (m_startUs)
        m_pauses.push_back({ std::max(atUs, *m_startUs), stillPausedUs });
}

void RecordingClock::resume(int64_t atUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_paused)
        return;
    m_paused = false;
    // A pause resumed before the start has no entry to close. An atUs before the pause's beginning
    // leaves it empty instead of negative.
    if (!m_pauses.empty() && m_pauses.back().endUs == stillPausedUs)
        m_pauses.back().endUs = std::max(atUs, m_pauses.back().beginUs);
}

bool RecordingClock::paused() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paused;
}

// Needs m_mutex held. With pauses from 10 to 20 and from 30 on, 35 gives 10 + 5 = 15.
int64_t RecordingClock::pausedBeforeUs(int64_t atUs) const
{
    int64_t pausedUs = 0;
    for (const Pause& pause : m_pauses) {
        if (pause.beginUs >= atUs)
            break;
        pausedUs += std::min(pause.endUs, atUs) - pause.beginUs;
    }
    return pausedUs;
}

std::optional<int64_t> RecordingClock::toTimelineUs(int64_t atUs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return toTimelineUsLocked(atUs);
}

RecordingClock::Span RecordingClock::spanAt(int64_t atUs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Span span { toTimelineUsLocked(atUs), stillPausedUs };
    const auto consider = [&span, atUs](int64_t changeUs) {
        if (changeUs > atUs)
            span.untilUs = std::min(span.untilUs, changeUs);
    };
    if (m_startUs)
        consider(*m_startUs);
    for (const Pause& pause : m_pauses) {
        consider(pause.beginUs);
        consider(pause.endUs);
    }
    return span;
}

std::optional<int64_t> RecordingClock::toTimelineUsLocked(int64_t atUs) const
{
    if (!m_startUs || atUs < *m_startUs)
        return std::nullopt;
    for (const Pause& pause : m_pauses) {
        // The end is excluded, so recorded time goes on without a gap: with a start at 100 and a
        // pause from 110 to 120, 109 lands at 9 and 120 at 10.
        if (atUs >= pause.beginUs && atUs < pause.endUs)
            return std::nullopt;
    }
    return atUs - *m_startUs - pausedBeforeUs(atUs);
}

int64_t RecordingClock::recordedUs(int64_t atUs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_startUs || atUs < *m_startUs)
        return 0;
    // Within a pause both terms grow alike: with a start at 100 and a pause from 110 on, 150 gives
    // 50 - 40 = 10.
    return atUs - *m_startUs - pausedBeforeUs(atUs);
}
