#include "player/AudioTargetFormats.h"

#include "audio/AudioFormat.h"
#include "engine/EngineTypes.h"
#include "engine/RecordEnums.h"

using screencast::player::AudioQualityControl;
using screencast::player::AudioTargetFormat;

namespace {

constexpr int BitsPerKilobit = 1000;

// Each level aims at about the same heard quality in every lossy format, so the
// more efficient codecs get fewer bits: AAC's ladder is that of the screen
// recordings' sound (128 kbit/s in the middle), MP3 and WMA need about half as
// much again, Opus about three quarters of AAC. Lossless asked of a lossy format
// gets its best. Vorbis levels are its -q scale (0 to 10), which lands near the
// AAC rates (q4 about 128 kbit/s stereo).
constexpr AudioTargetFormat TargetFormats[] = {
    { OutputAudio_M4A, "ipod", "aac", AudioQualityControl::BitRate, { 64, 96, 128, 192, 256, 320 } },
    // FFmpeg's CAF muxer refuses AAC (it cannot write the packet table AAC needs): ALAC plays everywhere CAF does.
    { OutputAudio_CAF, "caf", "alac", AudioQualityControl::Lossless, {} },
    { OutputAudio_MP3, "mp3", "libmp3lame", AudioQualityControl::BitRate, { 96, 128, 192, 256, 320, 320 } },
    { OutputAudio_OGG, "ogg", "libvorbis", AudioQualityControl::VbrScale, { 1, 2, 4, 6, 8, 10 } },
    { OutputAudio_OPUS, "opus", "libopus", AudioQualityControl::BitRate, { 48, 64, 96, 128, 192, 256 } },
    { OutputAudio_FLAC, "flac", "flac", AudioQualityControl::Lossless, {} },
    { OutputAudio_WMA, "asf", "wmav2", AudioQualityControl::BitRate, { 96, 128, 192, 256, 320, 320 } },
    { OutputAudio_WAV, "wav", "pcm_s16le", AudioQualityControl::Lossless, {} },
};

int level(const AudioTargetFormat& format, int quality)
{
    return format.levels[size_t(quality - RP_Quality_Lowest)];
}

// The recording's own 16 bits when the encoder takes them (a lossless format
// then keeps exactly what was recorded), else the encoder's first format.
AVSampleFormat sampleFormatFor(const AVCodec* codec)
{
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (av_get_packed_sample_fmt(*format) == AV_SAMPLE_FMT_S16)
            return *format;
    }
    return codec->sample_fmts[0];
}

} // namespace

const AudioTargetFormat* screencast::player::FindAudioTargetFormat(int fileType)
{
    for (const AudioTargetFormat& format : TargetFormats) {
        if (format.fileType == fileType)
            return &format;
    }
    return nullptr;
}

screencast::AVCodecContextPtr screencast::player::OpenAudioTargetEncoder(
    const AudioTargetFormat& format, int quality, QString* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(format.encoder);
    const AVOutputFormat* muxer = av_guess_format(format.muxer, nullptr, nullptr);
    if (!codec || !muxer) {
        *error = QStringLiteral("this FFmpeg has no %1 encoder or %2 muxer")
                     .arg(QString::fromLatin1(format.encoder), QString::fromLatin1(format.muxer));
        return nullptr;
    }
    AVCodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder) {
        *error = QStringLiteral("no memory for the %1 encoder").arg(QString::fromLatin1(format.encoder));
        return nullptr;
    }
    encoder->sample_rate = audio::SampleRate;
    av_channel_layout_default(&encoder->ch_layout, audio::Channels);
    encoder->sample_fmt = sampleFormatFor(codec);
    encoder->time_base = AVRational { 1, audio::SampleRate };
    switch (format.control) {
    case AudioQualityControl::BitRate:
        encoder->bit_rate = int64_t(level(format, quality)) * BitsPerKilobit;
        break;
    case AudioQualityControl::VbrScale:
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = level(format, quality) * FF_QP2LAMBDA;
        break;
    case AudioQualityControl::Lossless:
        break;
    }
    if (muxer->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(encoder.get(), codec, nullptr);
    if (opened < 0) {
        *error = QStringLiteral("the %1 encoder does not open: %2")
                     .arg(QString::fromLatin1(format.encoder), FfmpegErrorText(opened));
        return nullptr;
    }
    return encoder;
}

QString screencast::player::DescribeAudioQuality(const AudioTargetFormat& format, int quality)
{
    switch (format.control) {
    case AudioQualityControl::BitRate:
        return QStringLiteral("%1 kbit/s").arg(level(format, quality));
    case AudioQualityControl::VbrScale:
        return QStringLiteral("variable bit rate, level %1").arg(level(format, quality));
    case AudioQualityControl::Lossless:
        break;
    }
    return QStringLiteral("lossless");
}
