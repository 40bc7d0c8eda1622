#pragma once

#include "core/FfmpegPtr.h"
#include "video/EncoderSettings.h"

#include <QRect>
#include <QSize>

#include <memory>

namespace screencast {

// Turns captured pictures (32-bit BGRx rows, as the X server hands them) into
// the encoder's pixel format. Pictures come out in order, possibly later than
// they went in, each a frame of its own: converted pictures are a third of the
// size of captured ones, so they are what waits for the encoder.
class PictureConverter {
public:
    // The GIF palette filter for pal8; libyuv for 8-bit planar YUV (several
    // times faster than swscale), converting only what changed; swscale for
    // every other format.
    static std::unique_ptr<PictureConverter> create(const EncoderSettings& settings, QSize size, int frameRate);
    virtual ~PictureConverter() = default;

    // pts is kept with the picture. changed is what differs from the previous
    // picture pushed, in picture pixels (empty: nothing); a converter may
    // convert only that part. False when the picture cannot be converted.
    virtual bool push(const uint8_t* bgrx, int stride, int64_t pts, QRect changed) = 0;
    // No more pictures: what is held back comes out.
    virtual void pushEnd() = 0;
    // The next converted picture; null when none is ready.
    virtual AVFramePtr pull() = 0;
};

} // namespace screencast
