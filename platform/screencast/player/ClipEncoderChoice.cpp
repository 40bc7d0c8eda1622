#include "player/ClipEncoderChoice.h"

#include <cmath>

namespace {

using screencast::player::ClipEncoderSettings;

// Pictures encoded anew stand beside copied ones: a step finer than the
// engine's finest lossy quality (x264 crf 17, x265 crf 21) keeps a second
// generation from showing. They are at most one group of pictures, so their
// size hardly counts.
constexpr int matchingX264RateFactor = 16;
constexpr int matchingX265RateFactor = 20;
// Matched pictures are at most one group: superfast (still High profile, with
// CABAC and 8x8 transforms) encodes them in half the time of veryfast, and four
// threads are all such a short run keeps busy; each thread holds pictures of its own.
constexpr int matchingThreads = 4;
// A whole clip encoded anew: as fine as the engine's second-best quality.
constexpr int standaloneX264RateFactor = 20;
// A key picture every two seconds, as the engine's recordings have: players seek to them.
constexpr int keyIntervalSeconds = 2;
// For a stream that tells no rate of its own.
constexpr AVRational fallbackFrameRate { 30, 1 };

// Colours are left out: an encoder told the decoder's guesses would write them
// into its parameter sets, which the source's may not have.
ClipEncoderSettings shapedLike(const AVStream* source, const char* encoder)
{
    const AVCodecParameters* codec = source->codecpar;
    ClipEncoderSettings settings;
    settings.encoder = encoder;
    settings.pixelFormat = AVPixelFormat(codec->format);
    settings.width = codec->width;
    settings.height = codec->height;
    settings.timeBase = source->time_base;
    settings.frameRate = screencast::player::NominalFrameRate(source);
    settings.sampleAspectRatio = codec->sample_aspect_ratio;
    return settings;
}

// x264's name of an H.264 profile; null for one it does not write.
const char* x264Profile(int profile)
{
    switch (profile) {
    case FF_PROFILE_H264_BASELINE:
    case FF_PROFILE_H264_CONSTRAINED_BASELINE:
        return "baseline";
    case FF_PROFILE_H264_MAIN:
        return "main";
    case FF_PROFILE_H264_HIGH:
        return "high";
    case FF_PROFILE_H264_HIGH_10:
        return "high10";
    case FF_PROFILE_H264_HIGH_422:
        return "high422";
    case FF_PROFILE_H264_HIGH_444_PREDICTIVE:
        return "high444";
    default:
        return nullptr;
    }
}

int keyInterval(AVRational frameRate)
{
    return int(std::lround(keyIntervalSeconds * av_q2d(frameRate)));
}

} // namespace

AVRational screencast::player::NominalFrameRate(const AVStream* source)
{
    if (source->r_frame_rate.num > 0 && source->r_frame_rate.den > 0)
        return source->r_frame_rate;
    if (source->avg_frame_rate.num > 0 && source->avg_frame_rate.den > 0)
        return source->avg_frame_rate;
    return fallbackFrameRate;
}

std::vector<ClipEncoderSettings> screencast::player::MatchingEncoders(const AVStream* source, int h264ParameterSetId)
{
    const AVCodecParameters* codec = source->codecpar;
    if (codec->format == AV_PIX_FMT_NONE)
        return {};
    if (codec->codec_id == AV_CODEC_ID_H264) {
        const char* profile = x264Profile(codec->profile);
        if (!profile)
            return {};
        ClipEncoderSettings settings = shapedLike(source, "libx264");
        settings.level = codec->level;
        settings.threadCount = matchingThreads;
        settings.options = { { "preset", QStringLiteral("superfast") }, { "profile", QString::fromLatin1(profile) },
            { "x264-params", QStringLiteral("sps-id=%1").arg(h264ParameterSetId) } };
        // The engine writes this profile for lossless recordings only: they stay lossless.
        if (codec->profile == FF_PROFILE_H264_HIGH_444_PREDICTIVE)
            settings.options.push_back({ "qp", QStringLiteral("0") });
        else
            settings.options.push_back({ "crf", QString::number(matchingX264RateFactor) });
        return { settings };
    }
    if (codec->codec_id == AV_CODEC_ID_HEVC) {
        // The engine's x265 settings (video/EncoderSettings), lossy and
        // lossless: they decide its parameter sets, the rate factor does not.
        ClipEncoderSettings settings = shapedLike(source, "libx265");
        settings.gopSize = keyInterval(settings.frameRate);
        settings.codecTag = MKTAG('h', 'v', 'c', '1');
        const QString params = QStringLiteral("log-level=error:rc-lookahead=1:frame-threads=1");
        settings.options = { { "preset", QStringLiteral("ultrafast") }, { "x265-params", params },
            { "crf", QString::number(matchingX265RateFactor) } };
        ClipEncoderSettings lossless = settings;
        lossless.options
            = { { "preset", QStringLiteral("ultrafast") }, { "x265-params", params + QStringLiteral(":lossless=1") } };
        return { settings, lossless };
    }
    return {};
}

ClipEncoderSettings screencast::player::StandaloneH264(const AVStream* source)
{
    ClipEncoderSettings settings = shapedLike(source, "libx264");
    // 4:2:0 in 8 bits plays everywhere; its chroma needs even sides.
    settings.pixelFormat = AV_PIX_FMT_YUV420P;
    settings.width &= ~1;
    settings.height &= ~1;
    settings.colorRange = AVCOL_RANGE_MPEG;
    settings.colorPrimaries = source->codecpar->color_primaries;
    settings.colorTransfer = source->codecpar->color_trc;
    settings.colorSpace = source->codecpar->color_space;
    settings.gopSize = keyInterval(settings.frameRate);
    settings.options
        = { { "preset", QStringLiteral("veryfast") }, { "crf", QString::number(standaloneX264RateFactor) } };
    return settings;
}

ClipEncoderSettings screencast::player::GifPictures(int width, int height)
{
    // GIF counts time in hundredths of a second.
    constexpr AVRational gifTimeBase { 1, 100 };
    ClipEncoderSettings settings;
    settings.encoder = "gif";
    settings.pixelFormat = AV_PIX_FMT_PAL8;
    settings.width = width;
    settings.height = height;
    settings.timeBase = gifTimeBase;
    settings.frameRate = AVRational { gifTimeBase.den, gifTimeBase.num };
    settings.sampleAspectRatio = AVRational { 1, 1 };
    settings.globalHeader = false;
    return settings;
}
