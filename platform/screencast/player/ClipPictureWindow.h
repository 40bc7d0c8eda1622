#pragma once

#include "core/FfmpegPtr.h"

#include <functional>

namespace screencast::player {

// Which decoded pictures a clip shows, and for how long. A picture stays on
// screen until the next one, so each is held until the next arrives. The clip
// starts with the picture on screen at its begin, cut to start there, and ends
// at untilTs, cutting the last picture short. Times are in the source stream's
// time base; the clip's own start at 0.
class ClipPictureWindow {
public:
    // Receives each picture of the clip with its time and length; false stops.
    using Show = std::function<bool(AVFrame* picture, int64_t clipPts, int64_t clipDuration)>;

    ClipPictureWindow(int64_t beginTs, int64_t untilTs, Show show);

    // A decoded picture, in the order shown. False when show refused one.
    bool take(AVFrame* picture);
    // No more pictures: the one held lasts until nextTs, or as long as its
    // packet said when that is later or nextTs is AV_NOPTS_VALUE. False when
    // show refused it.
    bool finish(int64_t nextTs);
    // A picture at or after untilTs came: the clip's pictures are all shown.
    bool complete() const { return m_complete; }

private:
    bool showHeld(int64_t nextTs);

    const int64_t m_beginTs;
    const int64_t m_untilTs;
    const Show m_show;
    AVFramePtr m_held;
    int64_t m_heldPts = AV_NOPTS_VALUE;
    bool m_started = false;
    bool m_complete = false;
};

} // namespace screencast::player
