#pragma once

// Pictures of recorded files, for tests of the real engine (their include path has
// platform/screencast).

#include "core/FfmpegPtr.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

// One decoded picture of a file.
struct RecordedPicture {
    QImage image; // RGB32
    double seconds = 0.0; // when the file shows it
    bool key = false; // decodable on its own
};

// Calls visit with each picture of the file's video stream in order, until it returns false.
// False when the file cannot be read.
inline bool forEachPicture(const QString& path, const std::function<bool(const RecordedPicture&)>& visit)
{
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    screencast::AVInputPtr input(raw);
    avformat_find_stream_info(input.get(), nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0)
        return false;
    screencast::AVCodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), input->streams[index]->codecpar);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return false;
    const AVRational timeBase = input->streams[index]->time_base;
    screencast::AVPacketPtr packet(av_packet_alloc());
    screencast::AVFramePtr frame(av_frame_alloc());
    screencast::SwsContextPtr scaler;
    // False once visit asked to stop.
    auto take = [&]() {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            scaler.reset(
                sws_getCachedContext(scaler.release(), frame->width, frame->height, AVPixelFormat(frame->format),
                    frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
            // swscale writes whole SIMD blocks past a row's end: it converts into rows
            // wider than the picture, with a spare row, that the picture owns.
            const int stride = FFALIGN(frame->width, 64) * 4;
            auto* rows
                = scaler ? static_cast<uchar*>(std::malloc(size_t(stride) * size_t(frame->height + 1))) : nullptr;
            if (!rows)
                return false;
            const QImage image(rows, frame->width, frame->height, stride, QImage::Format_RGB32, std::free, rows);
            uint8_t* target[1] = { rows };
            const int targetStride[1] = { stride };
            sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, target, targetStride);
            const RecordedPicture picture { image, frame->best_effort_timestamp * av_q2d(timeBase),
                frame->pict_type == AV_PICTURE_TYPE_I };
            if (!visit(picture))
                return false;
        }
        return true;
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == index;
        if (ours)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (ours && !take())
            return true;
    }
    avcodec_send_packet(decoder.get(), nullptr);
    take();
    return true;
}

// The picture shown at second atS of the file, as RGB32.
inline QImage pictureAt(const QString& path, double atS)
{
    QImage shown;
    forEachPicture(path, [&](const RecordedPicture& picture) {
        if (!shown.isNull() && picture.seconds > atS)
            return false;
        shown = picture.image;
        return true;
    });
    return shown;
}

// The last picture of the file, as RGB32; null when it cannot be read.
inline QImage lastPicture(const QString& path)
{
    return pictureAt(path, std::numeric_limits<double>::infinity());
}

// Peak signal to noise ratio of two pictures of one size, in dB; 0 for pictures that differ in size.
inline double PicturePsnr(const QImage& first, const QImage& second)
{
    if (first.size() != second.size() || first.isNull())
        return 0.0;
    // Shared, not copied, where a picture is in that format already.
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    double squares = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (const int shift : { 0, 8, 16 }) {
                const int d = int((rowA[x] >> shift) & 0xff) - int((rowB[x] >> shift) & 0xff);
                squares += d * d;
            }
        }
    }
    const double mean = squares / (3.0 * a.width() * a.height());
    return mean == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}
