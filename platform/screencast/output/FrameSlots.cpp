/*
 * Gives pictures strictly rising slot numbers, the first one after a start or restart() setting
 * the time shift for those that follow.
 */
#include "output/FrameSlots.h"

#include <algorithm>
#include <cmath>

using screencast::FrameSlots;

FrameSlots::FrameSlots(int frameRate)
    : m_frameRate(frameRate)
{
}

int64_t FrameSlots::slotAt(int64_t timelineUs) const
{
    return std::llround(double(timelineUs) * m_frameRate / 1e6);
}

std::optional<int64_t> FrameSlots::place(int64_t timelineUs)
{
    if (!m_anchored) {
        const int64_t slotBefore = int64_t(std::floor(double(timelineUs) * m_frameRate / 1e6));
        const int64_t slot = std::max(m_lastSlot + 1, slotBefore);
        // At 10 frames a second with slot 1 taken last, a first picture at 270000 us gets slot 2
        // and a shift of -70000; one at 360000 us then rounds from 2.9 to slot 3.
        m_shiftUs = std::llround(double(slot) * 1e6 / m_frameRate) - timelineUs;
        m_anchored = true;
    }
    const int64_t slot = slotAt(timelineUs + m_shiftUs);
    if (slot <= m_lastSlot)
        return std::nullopt;
    m_lastSlot = slot;
    return slot;
}

int64_t FrameSlots::endSlot(int64_t endTimelineUs) const
{
    return std::max(m_lastSlot + 1, slotAt(endTimelineUs + m_shiftUs));
}
