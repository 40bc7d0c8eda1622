#include "camera/PictureTimes.h"

using screencast::camera::PictureTimes;

namespace {
// A picture read this long after its stamp says it was captured means the
// stamps jumped (a camera that started its clock anew) or fall behind ours (a
// test picture made slower than its rate): the distance is measured anew. A
// camera's pictures wait far less to be read.
constexpr int64_t StampsAstrayUs = 500000;
} // namespace

int64_t PictureTimes::capturedUs(std::optional<int64_t> streamUs, int64_t readUs)
{
    if (!streamUs)
        return readUs;
    const int64_t offsetUs = readUs - *streamUs;
    if (!m_offsetUs || offsetUs < *m_offsetUs || offsetUs - *m_offsetUs > StampsAstrayUs)
        m_offsetUs = offsetUs;
    return *streamUs + *m_offsetUs;
}
