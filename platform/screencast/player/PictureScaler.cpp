#include "player/PictureScaler.h"

#include <cstdlib>

using screencast::player::PictureScaler;

QSize PictureScaler::fitted(QSize size, QSize area)
{
    if (area.isEmpty() || (size.width() <= area.width() && size.height() <= area.height()))
        return size;
    return size.scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage PictureScaler::toImage(const AVFrame* frame, QSize area)
{
    const QSize size = fitted(QSize(frame->width, frame->height), area);
    m_context.reset(sws_getCachedContext(m_context.release(), frame->width, frame->height, AVPixelFormat(frame->format),
        size.width(), size.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_context)
        return {};
    // swscale writes whole SIMD blocks past a row's end: it converts into rows
    // wider than the picture, with a spare row, that the picture owns.
    const int stride = FFALIGN(size.width(), 64) * 4;
    auto* rows = static_cast<uchar*>(std::malloc(size_t(stride) * size_t(size.height() + 1)));
    if (!rows)
        return {};
    const QImage image(rows, size.width(), size.height(), stride, QImage::Format_RGB32, std::free, rows);
    uint8_t* target[1] = { rows };
    const int targetStride[1] = { stride };
    sws_scale(m_context.get(), frame->data, frame->linesize, 0, frame->height, target, targetStride);
    return image;
}
