/*
 * Opens an FFmpeg encoder from a set of settings, hands it pictures and passes its packets to the
 * writer. A picture goes from encode through converted to send, and each packet that comes back
 * goes through take to write. A packet finds its duration by its pts in m_durations. With a length
 * size the newest packet is held back, so finish must be called after the last picture or that
 * packet is never written.
 */
#include "player/ClipPictureEncoder.h"

#include "Log.h"
#include "output/EncoderDrain.h"
#include "output/MediaFileWriter.h"
#include "player/ClipNalUnits.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstring>

using screencast::player::ClipPictureEncoder;

std::unique_ptr<ClipPictureEncoder> ClipPictureEncoder::open(const ClipEncoderSettings& settings, QString* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(settings.encoder);
    if (!codec) {
        *error = QStringLiteral("this FFmpeg has no encoder %1").arg(QString::fromLatin1(settings.encoder));
        return nullptr;
    }
    std::unique_ptr<ClipPictureEncoder> encoder(new ClipPictureEncoder);
    encoder->m_codec.reset(avcodec_alloc_context3(codec));
    encoder->m_picture.reset(av_frame_alloc());
    if (!encoder->m_codec || !encoder->m_picture) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    AVCodecContext* context = encoder->m_codec.get();
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = settings.pixelFormat;
    context->time_base = settings.timeBase;
    context->framerate = settings.frameRate;
    context->sample_aspect_ratio = settings.sampleAspectRatio;
    context->profile = settings.profile;
    context->level = settings.level;
    // Without B pictures the packets come out in showing order, which take relies on when it sets
    // dts to pts.
    context->max_b_frames = 0;
    if (settings.gopSize >= 0)
        context->gop_size = settings.gopSize;
    context->codec_tag = settings.codecTag;
    context->thread_count = settings.threadCount;
    context->color_range = settings.colorRange;
    context->color_primaries = settings.colorPrimaries;
    context->color_trc = settings.colorTransfer;
    context->colorspace = settings.colorSpace;
    if (settings.globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    for (const auto& [key, value] : settings.options)
        av_dict_set(&options, key, value.toUtf8().constData(), 0);
    const int result = avcodec_open2(context, codec, &options);
    // Taken over only after the open, which replaces the dictionary with one of the options it did
    // not use. That one has to be freed on failure too.
    std::unique_ptr<AVDictionary, AVDictionaryFree> unused(options);
    if (result < 0) {
        *error = QStringLiteral("%1 does not open for %2x%3 %4: %5")
                     .arg(QString::fromLatin1(settings.encoder))
                     .arg(settings.width)
                     .arg(settings.height)
                     .arg(QString::fromLatin1(av_get_pix_fmt_name(settings.pixelFormat)), FfmpegErrorText(result));
        return nullptr;
    }
    for (const AVDictionaryEntry* entry = av_dict_get(unused.get(), "", nullptr, AV_DICT_IGNORE_SUFFIX); entry;
         entry = av_dict_get(unused.get(), "", entry, AV_DICT_IGNORE_SUFFIX))
        Log("Screencast", 2, "clip: %s ignored the option %s", settings.encoder, entry->key);
    return encoder;
}

ClipPictureEncoder::~ClipPictureEncoder() = default;

// Call before the first encode: until a writer is set, packets are dropped and count as written.
// The writer is not owned.
void ClipPictureEncoder::setOutput(MediaFileWriter* writer, int streamIndex, int lengthSize)
{
    m_writer = writer;
    m_streamIndex = streamIndex;
    m_lengthSize = lengthSize;
}

const AVFrame* ClipPictureEncoder::converted(const AVFrame* picture)
{
    av_frame_unref(m_picture.get());
    const AVCodecContext* codec = m_codec.get();
    // A picture that already fits is referenced, not copied. m_picture has a pts and type of its
    // own, so the caller's frame stays as it was.
    if (picture->format == codec->pix_fmt && picture->width == codec->width && picture->height == codec->height)
        return av_frame_ref(m_picture.get(), picture) < 0 ? nullptr : m_picture.get();

    // A column or row the encoder cannot take is left out, not scaled away.
    const int fromWidth = picture->width == codec->width + 1 ? codec->width : picture->width;
    const int fromHeight = picture->height == codec->height + 1 ? codec->height : picture->height;
    // m_scaler lets go first because this call either gives the old scaler back or frees it and
    // makes another. A picture 1921 wide for an encoder of 1920 is read as 1920 wide, so its last
    // column is left unread; one 2560 wide is scaled down.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), fromWidth, fromHeight, AVPixelFormat(picture->format),
        codec->width, codec->height, codec->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    m_picture->format = codec->pix_fmt;
    m_picture->width = codec->width;
    m_picture->height = codec->height;
    if (!m_scaler || av_frame_get_buffer(m_picture.get(), 0) < 0)
        return nullptr;
    sws_scale(m_scaler.get(), picture->data, picture->linesize, 0, fromHeight, m_picture->data, m_picture->linesize);
    m_picture->sample_aspect_ratio = picture->sample_aspect_ratio;
    return m_picture.get();
}

bool ClipPictureEncoder::encode(const AVFrame* picture, int64_t pts, int64_t duration)
{
    if (!converted(picture)) {
        Log("Screencast", 2, "clip: a picture cannot be converted for %s", m_codec->codec->name);
        return false;
    }
    m_picture->pts = pts;
    // The type left over from decoding is cleared, since an encoder may take it as an order to
    // make a picture of that kind.
    m_picture->pict_type = AV_PICTURE_TYPE_NONE;
    // Its packet may come at once, and takes its duration from here.
    m_durations[pts] = duration;
    const bool encoded = send(m_picture.get());
    av_frame_unref(m_picture.get());
    return encoded;
}

bool ClipPictureEncoder::finish()
{
    if (!send(nullptr))
        return false;
    return !m_lastPacket || write(std::move(m_lastPacket), true);
}

bool ClipPictureEncoder::send(const AVFrame* picture)
{
    const EncodeResult result
        = EncodeAndDrain(m_codec.get(), picture, [this](AVPacketPtr packet) { return take(std::move(packet)); });
    if (result.error < 0)
        Log("Screencast", 2, "clip: encoding a picture failed: %s", qUtf8Printable(FfmpegErrorText(result.error)));
    return result.succeeded();
}

bool ClipPictureEncoder::take(AVPacketPtr packet)
{
    const auto duration = m_durations.find(packet->pts);
    if (duration != m_durations.end()) {
        packet->duration = duration->second;
        // Earlier entries go too: packets come in pts order, so none will ask for them any more.
        // With 0, 512 and 1024 waiting, a packet of 512 leaves only 1024.
        m_durations.erase(m_durations.begin(), std::next(duration));
    }
    packet->dts = packet->pts;
    // The new packet stays and the one before comes out to be written. Of A, B and C, A's turn
    // writes nothing, B's writes A, C's writes B, and finish writes C with the end unit.
    if (m_lengthSize > 0)
        std::swap(packet, m_lastPacket);
    return !packet || write(std::move(packet), false);
}

bool ClipPictureEncoder::write(AVPacketPtr packet, bool endsSequence)
{
    if (m_lengthSize > 0) {
        std::vector<QByteArray> units = SplitAnnexB(packet->data, packet->size);
        // Added before the lengths are put in, so that it gets one as well: 00 00 00 01 0a for
        // H.264 with a length size of 4.
        if (endsSequence)
            units.push_back(EndOfSequence(m_codec->codec_id));
        const QByteArray stored = LengthPrefixed(m_codec->codec_id, units, m_lengthSize);
        // The stored form differs in size, so it needs a packet of its own; times, duration and
        // key flag come over with the properties.
        AVPacketPtr storedPacket(av_packet_alloc());
        if (!storedPacket || av_new_packet(storedPacket.get(), int(stored.size())) < 0
            || av_packet_copy_props(storedPacket.get(), packet.get()) < 0)
            return false;
        std::memcpy(storedPacket->data, stored.constData(), size_t(stored.size()));
        packet = std::move(storedPacket);
    }
    if (!m_writer)
        return true;
    m_writer->write(packet.get(), m_streamIndex, m_codec->time_base);
    return !m_writer->failed();
}
