/*
 * Opens an FFmpeg encoder and carries its packets to a media file. Each frame passes through
 * send(), which collects finished packets in m_timings; writeReady() then passes on those whose
 * duration is known. The output has to be set before the first encode() for its packets to reach
 * the file, and finish() comes last to flush the rest.
 */
#include "video/VideoEncoder.h"

#include "Log.h"
#include "output/MediaFileWriter.h"

using screencast::VideoEncoder;

namespace {
// A key picture at least every two seconds of recording, also when an unchanged
// screen sends few pictures: fragments, seeking and a killed file depend on them.
constexpr int keyIntervalSeconds = 2;
} // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::open(
    const EncoderSettings& settings, QSize size, int frameRate, bool globalHeader, QString* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(settings.encoder);
    if (!codec) {
        *error = QStringLiteral("this FFmpeg has no encoder %1").arg(QString::fromLatin1(settings.encoder));
        return nullptr;
    }
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder);
    encoder->m_codec.reset(avcodec_alloc_context3(codec));
    if (!encoder->m_codec) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    AVCodecContext* context = encoder->m_codec.get();
    context->width = size.width();
    context->height = size.height();
    context->pix_fmt = settings.pixelFormat;
    // One tick is one frame slot, so a frame's pts is its slot number.
    context->time_base = AVRational { 1, frameRate };
    context->framerate = AVRational { frameRate, 1 };
    context->sample_aspect_ratio = AVRational { 1, 1 };
    // At 30 fps this is 60 slots. gop_size counts pictures rather than slots, so with gaps between
    // pictures it alone would space key pictures too far apart; encode() therefore checks the pts
    // as well.
    encoder->m_keyIntervalPts = int64_t(keyIntervalSeconds) * frameRate;
    context->gop_size = int(encoder->m_keyIntervalPts);
    // A negative count keeps FFmpeg's default; 0 is passed on and lets FFmpeg choose.
    if (settings.threadCount >= 0)
        context->thread_count = settings.threadCount;
    if (settings.codecTag)
        context->codec_tag = settings.codecTag;
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    for (const auto& [key, value] : settings.encoderOptions)
        av_dict_set(&options, key, value.toUtf8().constData(), 0);
    const int result = avcodec_open2(context, codec, &options);
    // avcodec_open2 replaces the dictionary with the options it did not recognise, so ownership is
    // taken only after the call, and before the error return so that both paths free it.
    std::unique_ptr<AVDictionary, screencast::AVDictionaryFree> unused(options);
    if (result < 0) {
        *error = QStringLiteral("%1 does not open: %2")
                     .arg(QString::fromLatin1(settings.encoder), FfmpegErrorText(result));
        return nullptr;
    }
    for (const AVDictionaryEntry* entry = av_dict_get(unused.get(), "", nullptr, AV_DICT_IGNORE_SUFFIX); entry;
         entry = av_dict_get(unused.get(), "", entry, AV_DICT_IGNORE_SUFFIX))
        Log("Screencast", 2, "%s ignored the option %s", settings.encoder, entry->key);

    return encoder;
}

VideoEncoder::~VideoEncoder() = default;

// The writer is not owned and must outlive its use here.
void VideoEncoder::setOutput(MediaFileWriter* writer, int streamIndex)
{
    m_writer = writer;
    m_streamIndex = streamIndex;
}

bool VideoEncoder::encode(AVFrame* frame)
{
    // With an interval of 60 and the last key picture at 0, a picture at 59 is ordinary and one at
    // 75 becomes a key picture; the next is then due from 135.
    const bool keyDue = m_lastKeyPts < 0 || frame->pts - m_lastKeyPts >= m_keyIntervalPts;
    frame->pict_type = keyDue ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    const EncodeResult result = send(frame);
    // Leaves m_lastKeyPts alone, so a key picture that was due stays due for the next frame.
    if (!result.frameTaken) {
        Log("Screencast", 2, "encoding a picture failed: %s", qUtf8Printable(FfmpegErrorText(result.error)));
        return false;
    }
    // Packets wait in the timings until the next picture sent gives them their duration.
    m_timings.pictureSent(frame->pts);
    ++m_picturesEncoded;
    if (keyDue)
        m_lastKeyPts = frame->pts;
    writeReady();
    return true;
}

void VideoEncoder::finish(int64_t endPts)
{
    send(nullptr);
    // No later picture will come to show how long the last one lasts, so endPts settles it before
    // the final write.
    m_timings.end(endPts);
    writeReady();
}

screencast::EncodeResult VideoEncoder::send(const AVFrame* frame)
{
    const EncodeResult result = EncodeAndDrain(m_codec.get(), frame, [this](AVPacketPtr packet) {
        m_timings.packetEncoded(std::move(packet));
        return true;
    });
    if (result.frameTaken && result.error < 0)
        Log("Screencast", 2, "the picture encoder failed: %s", qUtf8Printable(FfmpegErrorText(result.error)));
    return result;
}

void VideoEncoder::writeReady()
{
    while (AVPacketPtr packet = m_timings.takeReady()) {
        // Read before write() gets the packet, so that the progress stays in frame slots: pts 10
        // with duration 5 gives 15.
        const int64_t endPts = packet->pts + packet->duration;
        if (m_writer)
            m_writer->write(packet.get(), m_streamIndex, m_codec->time_base);
        m_writtenEndPts = endPts;
    }
}
