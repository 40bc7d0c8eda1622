#pragma once

#include <cstdint>
#include <optional>

namespace screencast {

// The frame slots (1 / frame rate each) of pictures that come at the
// recording's own rate. A picture takes the slot its capture time, moved by a
// phase, rounds to; one whose slot is taken is dropped. The first picture of a
// stretch (the start, the first after a pause) takes the free slot at or before
// its time and sets the phase so that it sits in that slot's middle: however
// the stretch began against the slots, pictures up to half a slot early or late
// still land one per slot. Pictures so show up to a slot before their sound;
// only a stretch whose first picture falls in the slot the last one took
// starts a slot on, and its pictures show up to a slot after their sound.
class FrameSlots {
public:
    explicit FrameSlots(int frameRate);

    // The slot of a picture captured at timelineUs; none when a picture holds it already.
    std::optional<int64_t> place(int64_t timelineUs);
    // The pictures stopped (a pause): the next one begins a stretch.
    void restart() { m_anchored = false; }
    // Where a stream whose timeline ends at endTimelineUs ends, among the slots
    // as the pictures lie in them: after the last picture at least.
    int64_t endSlot(int64_t endTimelineUs) const;

private:
    int64_t slotAt(int64_t timelineUs) const;

    const int m_frameRate;
    int64_t m_lastSlot = -1;
    int64_t m_shiftUs = 0; // from the pictures' times to their slots' middles
    bool m_anchored = false;
};

} // namespace screencast
