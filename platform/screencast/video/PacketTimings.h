#pragma once

#include "core/FfmpegPtr.h"

#include <cstdint>
#include <deque>

namespace screencast {

// Gives each encoded packet its duration: the time until the next picture that
// was sent, which varies because an unchanged screen sends no pictures. Muxers
// need it for the last picture of a file or of a fragment. Packets wait here,
// in the order the encoder gave them, until their duration is known.
class PacketTimings {
public:
    // A picture went to the encoder; pts only grow.
    void pictureSent(int64_t pts);
    void packetEncoded(AVPacketPtr packet);
    // The recording ends at endPts: the last picture lasts until then.
    void end(int64_t endPts);
    // The next packet whose duration is set, in encoder order; null when none is.
    AVPacketPtr takeReady();

private:
    std::deque<int64_t> m_sentPts;
    std::deque<AVPacketPtr> m_waiting;
    int64_t m_endPts = -1;
};

} // namespace screencast
