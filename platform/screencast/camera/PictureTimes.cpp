#include "camera/PictureTimes.h"

using screencast::camera::PictureTimes;

namespace {
// A picture read this long after its stamp says it was captured means the
// stamps jumped (a camera that started its clock anew): the distance is
// measured anew. No camera's pictures wait that long to be read.
constexpr int64_t StampsJumpedUs = 1000000;
} // namespace

int64_t PictureTimes::capturedUs(std::optional<int64_t> streamUs, int64_t readUs)
{
    if (!streamUs)
        return readUs;
    const int64_t offsetUs = readUs - *streamUs;
    if (!m_offsetUs || offsetUs < *m_offsetUs || offsetUs - *m_offsetUs > StampsJumpedUs)
        m_offsetUs = offsetUs;
    return *streamUs + *m_offsetUs;
}
