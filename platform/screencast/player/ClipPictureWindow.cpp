/*
 * Gives decoded pictures a start and a length by holding each one back until the time of its
 * successor is known. take shows the held picture when a later one arrives, then holds that one,
 * and finish closes the last. Both go through showHeld, which cuts to the window and forgets the
 * picture, so a second finish shows nothing.
 */
#include "player/ClipPictureWindow.h"

#include <algorithm>

using screencast::player::ClipPictureWindow;

ClipPictureWindow::ClipPictureWindow(int64_t beginTs, int64_t untilTs, Show show)
    : m_beginTs(beginTs)
    , m_untilTs(untilTs)
    , m_show(std::move(show))
    , m_held(av_frame_alloc())
{
}

bool ClipPictureWindow::take(AVFrame* picture)
{
    if (m_complete)
        return true;
    const int64_t pts = picture->best_effort_timestamp;
    // Pictures decoded without a time, or out of order (those that lean on a
    // group before the cut), cannot be placed: they are left out.
    if (pts == AV_NOPTS_VALUE || (m_heldPts != AV_NOPTS_VALUE && pts <= m_heldPts))
        return true;
    if (m_heldPts != AV_NOPTS_VALUE && !showHeld(pts))
        return false;
    if (pts >= m_untilTs) {
        m_complete = true;
        return true;
    }
    if (!m_held || av_frame_ref(m_held.get(), picture) < 0)
        return false;
    m_heldPts = pts;
    return true;
}

bool ClipPictureWindow::finish(int64_t nextTs)
{
    if (m_heldPts == AV_NOPTS_VALUE)
        return true;
    const int64_t packetEnd = m_heldPts + std::max<int64_t>(m_held->pkt_duration, 1);
    return showHeld(nextTs == AV_NOPTS_VALUE ? packetEnd : std::max(nextTs, packetEnd));
}

bool ClipPictureWindow::showHeld(int64_t nextTs)
{
    // The first picture shown starts at the begin even if its own time is later. For a window of
    // 100 to 200, pictures at 90, 110 and 210 give two calls: time 0 with length 10, then time 10
    // with length 90.
    const int64_t start = m_started ? m_heldPts : m_beginTs;
    const int64_t stop = std::min(nextTs, m_untilTs);
    m_heldPts = AV_NOPTS_VALUE;
    bool shown = true;
    if (stop > std::max(start, m_beginTs)) {
        m_started = true;
        shown = m_show(m_held.get(), start - m_beginTs, stop - start);
    }
    av_frame_unref(m_held.get());
    return shown;
}
