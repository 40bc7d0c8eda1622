#pragma once

#include <cstdint>
#include <optional>

namespace screencast::camera {

// When a camera's pictures were captured, on the monotonic clock
// (RecordingClock::NowUs()). The camera's stream stamps each picture (V4L2
// with the driver's capture time, lavfi with the time the picture is due), on a
// clock of its own: the distance from that clock to ours is the least delay
// seen from a stamp to its picture's read, since nothing is read before it is
// captured. A reader held up for a moment then stamps nothing late, and the
// pictures that waited keep their places instead of coming all at once. Stamps
// that jump, or fall half a second behind, are measured against ours anew.
class PictureTimes {
public:
    // streamUs: the picture's stamp in microseconds, or none; readUs: when it was read.
    int64_t capturedUs(std::optional<int64_t> streamUs, int64_t readUs);

private:
    std::optional<int64_t> m_offsetUs; // from the stream's clock to ours
};

} // namespace screencast::camera
