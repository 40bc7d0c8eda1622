#pragma once

#include "core/FfmpegPtr.h"

#include <QImage>
#include <QSize>

namespace screencast::camera {

// Converts decoded pictures into one pixel format, at a size asked per
// picture, with swscale; its context is kept while the pictures and the size
// stay the same. Used on one thread.
class PictureScaler {
public:
    // flags: the swscale filter (SWS_BICUBIC, SWS_BILINEAR ...); user names the pictures' source
    // in the log ("camera").
    PictureScaler(AVPixelFormat format, int flags, const char* user);

    // A new picture of size in the format; null when it cannot be made.
    AVFramePtr scale(const AVFrame& picture, QSize size);

private:
    const AVPixelFormat m_format;
    const int m_flags;
    const char* const m_user;
    SwsContextPtr m_context;
    bool m_failureLogged = false;
};

// The picture as a QImage sharing its pixels, which it frees with the last copy;
// picture holds 32-bit BGRx rows (AV_PIX_FMT_BGR0).
QImage ImageOf(AVFramePtr picture);

} // namespace screencast::camera
