/*
 * Feeds packets of one stream to an FFmpeg decoder and hands each finished frame to a callback.
 * open() prepares the decoder from the stream's parameters; decode() sends one packet and then
 * fetches all frames that are ready. After a null packet the decoder is at its end, and flush()
 * must come before further packets.
 */
#include "player/ClipDecoder.h"

#include "Log.h"

using screencast::player::ClipDecoder;

std::unique_ptr<ClipDecoder> ClipDecoder::open(const AVStream* stream, int threadCount, QString* error)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        *error = QStringLiteral("no decoder for %1")
                     .arg(QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id)));
        return nullptr;
    }
    std::unique_ptr<ClipDecoder> decoder(new ClipDecoder);
    decoder->m_codec.reset(avcodec_alloc_context3(codec));
    decoder->m_frame.reset(av_frame_alloc());
    if (!decoder->m_codec || !decoder->m_frame) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    AVCodecContext* context = decoder->m_codec.get();
    int result = avcodec_parameters_to_context(context, stream->codecpar);
    if (result >= 0) {
        // Tells the decoder the unit of the packets' timestamps, before it is opened.
        context->pkt_timebase = stream->time_base;
        context->thread_count = threadCount;
        result = avcodec_open2(context, codec, nullptr);
    }
    if (result < 0) {
        *error = QStringLiteral("the %1 decoder does not open: %2")
                     .arg(QString::fromLatin1(codec->name), FfmpegErrorText(result));
        return nullptr;
    }
    return decoder;
}

bool ClipDecoder::decode(const AVPacket* packet, const Take& take)
{
    const int sent = avcodec_send_packet(m_codec.get(), packet);
    // A failed send does not return, so frames that are already decoded still reach take.
    if (sent < 0 && sent != AVERROR_EOF && !m_errorLogged) {
        m_errorLogged = true;
        Log("Screencast", 2, "clip: a packet of the source does not decode: %s", qUtf8Printable(FfmpegErrorText(sent)));
    }
    for (;;) {
        const int received = avcodec_receive_frame(m_codec.get(), m_frame.get());
        // Needing more input, the end and a decoding error all stop the loop here and count as
        // success.
        if (received < 0)
            return true;
        const bool taken = take(m_frame.get());
        // The one frame is reused, so take must make its own reference to keep the picture.
        av_frame_unref(m_frame.get());
        if (!taken)
            return false;
    }
}

void ClipDecoder::flush()
{
    avcodec_flush_buffers(m_codec.get());
}
