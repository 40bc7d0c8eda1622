#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace screencast::player {

// A picture packet of the source as a cut sees it; times in the stream's time base.
struct ClipPacketTime {
    int64_t pts = 0;
    int64_t duration = 0;
    bool key = false;
};

// What becomes of one picture packet read for a clip.
enum class ClipStep {
    Skip, // outside the clip, or in a group of pictures the clip does not reach
    Decode, // decoded: the clip's first pictures are encoded anew from it
    Copy, // written as it is
};

// How the pictures of a clip come from a stream decoded in the order it is
// shown (no reordered pictures): every whole group of pictures from a key
// picture on is copied, and only the pictures from the begin up to the first
// key picture after it are encoded anew, from the key picture before the begin.
// The end needs nothing encoded: pictures after it are left out, and none of
// the pictures before it needs them. A picture starts the clip when it is on
// screen at the begin, and lasts until the next one or the end.
struct ClipCutPlan {
    struct Packet {
        int64_t pts = 0;
        ClipStep step = ClipStep::Skip;
        // Copied packets only: time and length in the clip, which starts at 0.
        int64_t clipPts = 0;
        int64_t clipDuration = 0;
    };
    // One per packet given, in the same order.
    std::vector<Packet> packets;
    // Pictures shown from the begin until this time of the source are encoded
    // anew; none when it is the begin.
    int64_t encodedUntil = 0;

    bool encodes(int64_t beginTs) const { return encodedUntil > beginTs; }
};

// The plan for the clip [beginTs, endTs) of the packets, in the order they are
// read from a key picture on; null when the range holds no picture of them or
// the picture at the begin comes after no key picture.
std::optional<ClipCutPlan> PlanCut(const std::vector<ClipPacketTime>& packets, int64_t beginTs, int64_t endTs);

} // namespace screencast::player
