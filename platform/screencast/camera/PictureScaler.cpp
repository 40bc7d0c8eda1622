#include "camera/PictureScaler.h"

#include "Log.h"

using screencast::camera::PictureScaler;

PictureScaler::PictureScaler(AVPixelFormat format, int flags, const char* user)
    : m_format(format)
    , m_flags(flags)
    , m_user(user)
{
}

screencast::AVFramePtr PictureScaler::scale(const AVFrame& picture, QSize size)
{
    const auto fail = [&](const QString& why) {
        // A source that sends pictures of this kind keeps sending them: one line says it.
        if (!std::exchange(m_failureLogged, true))
            Log("Screencast", 2, "%s: a %dx%d picture cannot be converted to %dx%d (logged once): %s", m_user,
                picture.width, picture.height, size.width(), size.height(), qUtf8Printable(why));
        return nullptr;
    };
    m_context.reset(sws_getCachedContext(m_context.release(), picture.width, picture.height,
        AVPixelFormat(picture.format), size.width(), size.height(), m_format, m_flags, nullptr, nullptr, nullptr));
    if (!m_context)
        return fail(QStringLiteral("no such conversion"));
    AVFramePtr scaled(av_frame_alloc());
    if (!scaled)
        return fail(FfmpegErrorText(AVERROR(ENOMEM)));
    scaled->format = m_format;
    scaled->width = size.width();
    scaled->height = size.height();
    // FFmpeg's own buffers: aligned, with room for the whole SIMD blocks swscale writes past a row's end.
    int result = av_frame_get_buffer(scaled.get(), 0);
    if (result >= 0)
        result = sws_scale(
            m_context.get(), picture.data, picture.linesize, 0, picture.height, scaled->data, scaled->linesize);
    // Rows not written would show whatever the buffer held.
    if (result >= 0 && result != size.height())
        result = AVERROR_BUG;
    if (result < 0)
        return fail(FfmpegErrorText(result));
    return scaled;
}

QImage screencast::camera::ImageOf(AVFramePtr picture)
{
    AVFrame* frame = picture.release();
    return QImage(
        frame->data[0], frame->width, frame->height, frame->linesize[0], QImage::Format_RGB32,
        [](void* held) {
            AVFrame* owned = static_cast<AVFrame*>(held);
            av_frame_free(&owned);
        },
        frame);
}
