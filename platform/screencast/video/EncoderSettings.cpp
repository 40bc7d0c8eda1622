#include "video/EncoderSettings.h"

#include "engine/EngineTypes.h"
#include "engine/RecordEnums.h"
#include "output/CodecTable.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>

using screencast::EncoderSettings;
using screencast::RecordingCodec;

namespace {

// Rate factors for qualities 1..5; 6 is lossless. x264 and x265 use different
// scales for the same look, so each has its own row.
constexpr std::array<int, 5> x264RateFactors = { 33, 28, 23, 20, 17 };
constexpr std::array<int, 5> x265RateFactors = { 35, 31, 28, 25, 21 };

// The file is cut into fragments when MediaFileWriter says so, several times a
// second, not at key pictures: a killed recording keeps all but its last moments,
// also between key pictures two seconds apart.
const screencast::OptionList movieMuxerOptions = {
    { "movflags", QStringLiteral("+empty_moov+default_base_moof+frag_custom") },
};

// Pictures come at uneven times (an unchanged screen sends none). Reordered
// pictures would shift the whole file's start by the gaps they span, seconds on
// a quiet screen, so every picture is decoded in the order it is shown.
const std::pair<const char*, QString> noBFrames { "bf", QStringLiteral("0") };

// Pictures an encoder holds back reach the file only after later pictures, and
// an unchanged screen sends few (VideoRecorder sends more while the file lags):
// encoders here hold as few as they can without growing the files. x264 looks
// one picture ahead, splits each picture between its threads instead of
// working on several pictures at once, and keeps its rate control from waiting
// for the next picture's time: it holds one picture, for 2% larger files.
const std::pair<const char*, QString> shortLookAhead { "rc-lookahead", QStringLiteral("1") };
const std::pair<const char*, QString> x264HoldsOnePicture { "x264-params",
    QStringLiteral("sync-lookahead=0:sliced-threads=1:force-cfr=1") };

// Each builder adds its encoder's options to what the codec table gives.
void h264(EncoderSettings& s, int quality)
{
    // x264 starts one and a half threads per core, each holding pictures: 500 MB
    // at 1080p on eight cores. Two keep up with a busy 1080p screen at a third of that.
    s.threadCount = 2;
    if (quality == RP_Quality_Lossless) {
        // Lossless needs full chroma; ultrafast keeps qp 0 affordable in real time.
        s.pixelFormat = AV_PIX_FMT_YUV444P;
        s.encoderOptions
            = { { "preset", QStringLiteral("ultrafast") }, { "qp", QStringLiteral("0") }, x264HoldsOnePicture };
    } else {
        // veryfast holds 1080p30 on about three quarters of a core.
        s.encoderOptions = { { "preset", QStringLiteral("veryfast") },
            { "crf", QString::number(x264RateFactors[size_t(quality - 1)]) }, noBFrames, shortLookAhead,
            x264HoldsOnePicture };
    }
}

void hevc(EncoderSettings& s, int quality, bool tenBit)
{
    if (tenBit)
        s.pixelFormat = AV_PIX_FMT_YUV420P10LE;
    // x265 costs about four times x264: only ultrafast keeps up with a busy screen.
    // One picture of look-ahead and one picture at a time hold four pictures, not
    // ten, and make smaller files; no look-ahead at all would double their size.
    QString params = QStringLiteral("log-level=error:rc-lookahead=1:frame-threads=1");
    if (quality == RP_Quality_Lossless)
        params += QStringLiteral(":lossless=1");
    s.encoderOptions = { { "preset", QStringLiteral("ultrafast") }, { "x265-params", params }, noBFrames };
    if (quality != RP_Quality_Lossless)
        s.encoderOptions.push_back({ "crf", QString::number(x265RateFactors[size_t(quality - 1)]) });
    // hvc1 is the tag players of MP4 and MOV files look for.
    s.codecTag = MKTAG('h', 'v', 'c', '1');
}

void prores(EncoderSettings& s, int codec, int quality)
{
    // prores_aw costs a third of prores_ks. It works on several pictures at once
    // and holds as many: four keep up with a busy 1080p screen in 4444.
    s.threadCount = 4;
    s.evenWidth = true;
    int profile = FF_PROFILE_PRORES_4444;
    if (codec == RP_ProRes4444) {
        if (quality == RP_Quality_Lossless)
            profile = FF_PROFILE_PRORES_XQ;
    } else {
        static constexpr std::array<int, 6> profiles = { FF_PROFILE_PRORES_PROXY, FF_PROFILE_PRORES_LT,
            FF_PROFILE_PRORES_STANDARD, FF_PROFILE_PRORES_STANDARD, FF_PROFILE_PRORES_HQ, FF_PROFILE_PRORES_HQ };
        profile = profiles[size_t(quality - 1)];
    }
    s.encoderOptions = { { "vendor", QStringLiteral("apl0") }, { "profile", QString::number(profile) } };
}

void gif(EncoderSettings& s, int quality)
{
    static constexpr std::array<int, 6> colours = { 32, 64, 128, 256, 256, 256 };
    static constexpr std::array<const char*, 6> dithers
        = { "bayer", "bayer", "bayer", "sierra2_4a", "sierra2_4a", "none" };
    s.paletteColours = colours[size_t(quality - 1)];
    s.dither = dithers[size_t(quality - 1)];
    // The encoder codes a picture as its difference from the one before only
    // when the picture uses the first picture's palette, and then compares
    // palette indices across two palettes: a screen back to how it began would
    // keep the colours of the picture in between. Every picture is whole.
    s.encoderOptions = { { "gifflags", QStringLiteral("-offsetting-transdiff") } };
}

} // namespace

std::optional<EncoderSettings> screencast::ChooseEncoderSettings(int fileType, int codec, int quality, bool hevc10Bit)
{
    const RecordingCodec* row = screencast::FindRecordingCodec(RecordingCodec::Stream::Picture, codec);
    if (!row || !row->takenBy(fileType) || quality < RP_Quality_Lowest || quality > RP_Quality_Lossless)
        return std::nullopt;
    EncoderSettings s;
    s.encoder = row->encoder;
    s.pixelFormat = row->pixelFormat;
    s.muxer = screencast::ContainerMuxer(fileType);
    s.globalHeader = !row->gif;
    switch (codec) {
    case RP_H264:
        h264(s, quality);
        break;
    case RP_HEVC:
        hevc(s, quality, hevc10Bit);
        break;
    case RP_ProRes422:
    case RP_ProRes4444:
        prores(s, codec, quality);
        break;
    case RP_GIFCodec:
        gif(s, quality);
        return s;
    default:
        // A codec the table gained before its settings did.
        return std::nullopt;
    }
    s.muxerOptions = movieMuxerOptions;
    return s;
}

QSize screencast::EncodableSize(QSize captured, const EncoderSettings& settings)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(settings.pixelFormat);
    int widthStep = settings.evenWidth ? 2 : 1;
    int heightStep = 1;
    if (descriptor) {
        widthStep = std::max(widthStep, 1 << descriptor->log2_chroma_w);
        heightStep = 1 << descriptor->log2_chroma_h;
    }
    return QSize(captured.width() / widthStep * widthStep, captured.height() / heightStep * heightStep);
}

std::optional<int> screencast::RecordedFrameRate(int asked, int fileType)
{
    if (asked <= 0)
        return std::nullopt;
    // Above 120 the screen cannot be read fast enough anyway.
    constexpr int highestRate = 120;
    // A GIF times its pictures in hundredths of a second, and players hold a
    // picture shorter than two of them ten: faster pictures would share a time
    // stamp, which the muxer refuses, or play slowly.
    constexpr int highestGifRate = 50;
    return std::min(asked, fileType == OutputVideo_GIF ? highestGifRate : highestRate);
}
