/*
 * Turns one picture in memory into an image file by treating it as a one-frame video at one frame
 * per second. The image type selects codec, pixel format and muxer; then the stream is added, the
 * header written, and the picture converted, encoded and flushed to the file.
 */
#include "video/StillPicture.h"

#include "Log.h"
#include "engine/EngineTypes.h"
#include "output/MediaFileWriter.h"
#include "video/EncoderSettings.h"
#include "video/PictureConverter.h"
#include "video/VideoEncoder.h"

#include <optional>

using screencast::EncoderSettings;

namespace {

std::optional<EncoderSettings> pictureSettings(int imageType)
{
    EncoderSettings s;
    // One file, not a numbered sequence: the path is taken as it is.
    s.muxer = "image2";
    s.muxerOptions = { { "update", QStringLiteral("1") } };
    switch (imageType) {
    case ImageFile_PNG:
        s.encoder = "png";
        s.pixelFormat = AV_PIX_FMT_RGB24;
        break;
    case ImageFile_JPG:
    case ImageFile_JPG2:
        s.encoder = "mjpeg";
        // Full-range YUV without chroma subsampling, so thin coloured lines and text keep their
        // edges.
        s.pixelFormat = AV_PIX_FMT_YUVJ444P;
        // A fixed fine quantiser: stills are looked at closely.
        s.encoderOptions
            = { { "flags", QStringLiteral("+qscale") }, { "global_quality", QString::number(2 * FF_QP2LAMBDA) } };
        break;
    case ImageFile_BMP:
        s.encoder = "bmp";
        s.pixelFormat = AV_PIX_FMT_BGR24;
        break;
    case ImageFile_GIF:
        s.encoder = "gif";
        s.pixelFormat = AV_PIX_FMT_PAL8;
        s.muxer = "gif";
        // For FFmpeg's GIF muxer, -1 means no looping.
        s.muxerOptions = { { "loop", QStringLiteral("-1") } };
        s.dither = "sierra2_4a";
        break;
    case ImageFile_TIFF:
        s.encoder = "tiff";
        s.pixelFormat = AV_PIX_FMT_RGB24;
        break;
    default:
        return std::nullopt;
    }
    return s;
}

} // namespace

bool screencast::WriteStillPicture(const uint8_t* bgrx, int stride, QSize size, const QString& path, int imageType)
{
    const std::optional<EncoderSettings> settings = pictureSettings(imageType);
    if (!settings) {
        Log("Screencast", 2, "still picture: unknown image type %d", imageType);
        return false;
    }
    QString error;
    // Declared before the encoder, which keeps a raw pointer to it: locals are destroyed in
    // reverse order, so the writer goes last.
    std::unique_ptr<MediaFileWriter> writer
        = MediaFileWriter::create(path, settings->muxer, settings->muxerOptions, &error);
    std::unique_ptr<VideoEncoder> encoder;
    std::unique_ptr<PictureConverter> converter = PictureConverter::create(*settings, size, 1);
    // Skipped without a writer, so that error keeps the writer's message.
    if (writer)
        encoder = VideoEncoder::open(*settings, size, 1, false, &error);
    if (!writer || !encoder || !converter) {
        Log("Screencast", 2, "still picture %s: %s", qUtf8Printable(path), qUtf8Printable(error));
        return false;
    }
    encoder->setOutput(writer.get(), writer->addStream(encoder->context()));
    if (!writer->writeHeader())
        return false;
    bool encoded = converter->push(bgrx, stride, 0, QRect(QPoint(0, 0), size));
    converter->pushEnd();
    // encode() stands left of && so that it still runs after an earlier failure.
    while (AVFramePtr picture = converter->pull())
        encoded = encoder->encode(picture.get()) && encoded;
    // The picture sits at slot 0, so an end of 1 lets it last one slot.
    encoder->finish(1);
    return writer->finish() && encoded && !writer->failed();
}
