#include "player/ClipGifCut.h"

#include "Log.h"
#include "player/ClipDecoder.h"
#include "player/ClipEncoderChoice.h"
#include "player/ClipPictureWindow.h"

#include <QFile>

using screencast::player::ClipGifCut;

namespace {

constexpr AVRational centiseconds { 1, 100 };
// Every colour the clip shows counts; no entry is kept for transparency, as
// the pictures have none: all 256 colours are theirs.
const QString countingFilter = QStringLiteral("[in0]palettegen=reserve_transparent=0:stats_mode=full[out]");
// Ordered dithering puts the same pattern on a colour wherever it stays, and
// only the changed rectangle of a picture is mapped anew: what does not change
// stays equal from picture to picture, and the encoder stores only what
// changed. Scale 4 keeps the pattern faint; screen pictures are mostly flat
// colours, where banding is rare.
const QString mappingFilter
    = QStringLiteral("[in0][in1]paletteuse=dither=bayer:bayer_scale=4:diff_mode=rectangle[out]");

// Players hold a picture shorter than two hundredths of a second for ten.
constexpr int64_t shortestPictureCs = 2;

// The pictures that start at startsCs (in the order shown) and are shown for
// shortestPictureCs at least, by their start, with how long each is shown
// until endCs. A picture starting sooner after the one before is left out, and
// the one before stays on screen for it; the first is always shown.
std::map<int64_t, int64_t> longEnoughPictures(const std::vector<int64_t>& startsCs, int64_t endCs)
{
    std::map<int64_t, int64_t> shown;
    int64_t lastStartCs = startsCs.front();
    shown[lastStartCs] = 0;
    for (const int64_t startCs : startsCs) {
        if (startCs - lastStartCs < shortestPictureCs || endCs - startCs < shortestPictureCs)
            continue;
        shown[lastStartCs] = startCs - lastStartCs;
        shown[startCs] = 0;
        lastStartCs = startCs;
    }
    shown[lastStartCs] = endCs - lastStartCs;
    return shown;
}

} // namespace

ClipGifCut::ClipGifCut(ClipSource& source, const ClipCutRequest& request)
    : m_source(source)
    , m_request(request)
{
}

ClipGifCut::~ClipGifCut() = default;

bool ClipGifCut::run()
{
    // Counting the colours decodes the clip as mapping them does: half the work each.
    constexpr double countingShare = 0.5;
    const bool counted = decodeClip([this](AVFrame* picture, int64_t startCs,
                                        int64_t durationCs) { return countColours(picture, startCs, durationCs); },
        0.0, countingShare);
    if (!counted)
        return false;
    if (m_startsCs.empty()) {
        Log("Screencast", 2, "clip: %.3f-%.3f s holds no picture of the file", m_request.beginS, m_request.endS);
        return false;
    }
    if (m_counting->push(0, nullptr))
        m_palette = m_counting->pull();
    if (!m_palette) {
        Log("Screencast", 2, "clip: no palette came of the pictures");
        return false;
    }
    m_shownCs = longEnoughPictures(m_startsCs, m_endCs);
    if (!openOutput())
        return false;
    const bool encoded = decodeClip(
        [this](AVFrame* picture, int64_t startCs, int64_t) { return encode(picture, startCs); }, countingShare, 1.0);
    if (!encoded || !m_mapping->push(0, nullptr) || !encodeMapped() || !m_encoder->finish())
        return false;
    if (!m_writer->finish()) {
        m_writer.reset();
        QFile::remove(m_request.target);
        return false;
    }
    Log("Screencast", 1, "clip: %.3f-%.3f s written to %s, %d pictures", m_request.beginS, m_request.endS,
        qUtf8Printable(m_request.target), int(m_shownCs.size()));
    return true;
}

bool ClipGifCut::decodeClip(const Show& show, double progressFrom, double progressTo)
{
    const AVStream* picture = m_source.picture();
    if (!m_source.seekBefore(m_request.beginS))
        return false;
    QString error;
    std::unique_ptr<ClipDecoder> decoder = ClipDecoder::open(picture, 0, &error);
    if (!decoder) {
        Log("Screencast", 2, "clip: %s", qUtf8Printable(error));
        return false;
    }
    const int64_t beginTs = m_source.streamTime(m_request.beginS, picture);
    const int64_t endTs = m_source.streamTime(m_request.endS, picture);
    const AVRational timeBase = picture->time_base;
    ClipPictureWindow window(beginTs, endTs, [&](AVFrame* shown, int64_t clipPts, int64_t clipDuration) {
        const int64_t startCs = av_rescale_q_rnd(clipPts, timeBase, centiseconds, AV_ROUND_NEAR_INF);
        const int64_t stopCs = av_rescale_q_rnd(clipPts + clipDuration, timeBase, centiseconds, AV_ROUND_NEAR_INF);
        return stopCs <= startCs || show(shown, startCs, stopCs - startCs);
    });
    const auto take = [&window](AVFrame* decoded) { return window.take(decoded); };

    AVPacketPtr packet(av_packet_alloc());
    while (packet && !m_request.isCancelled() && !window.complete()) {
        const int result = m_source.read(packet.get());
        if (result == AVERROR_EXIT)
            return false;
        if (result < 0)
            break;
        bool taken = true;
        if (packet->stream_index == picture->index) {
            if (packet->pts != AV_NOPTS_VALUE && endTs > beginTs)
                m_request.reportProgress(progressFrom
                    + (progressTo - progressFrom) * double(packet->pts - beginTs) / double(endTs - beginTs));
            taken = decoder->decode(packet.get(), take);
        }
        av_packet_unref(packet.get());
        if (!taken)
            return false;
    }
    if (!packet || m_request.isCancelled())
        return false;
    return window.complete() || (decoder->decode(nullptr, take) && window.finish(m_source.pictureEndTs()));
}

bool ClipGifCut::countColours(AVFrame* picture, int64_t startCs, int64_t durationCs)
{
    if (!m_counting) {
        m_width = picture->width;
        m_height = picture->height;
        m_format = AVPixelFormat(picture->format);
        QString error;
        m_counting = ClipFilterGraph::create(countingFilter, { { m_width, m_height, m_format, centiseconds } }, &error);
        if (!m_counting) {
            Log("Screencast", 2, "clip: %s", qUtf8Printable(error));
            return false;
        }
    }
    m_startsCs.push_back(startCs);
    m_endCs = startCs + durationCs;
    return m_counting->push(0, picture);
}

bool ClipGifCut::openOutput()
{
    QString error;
    const std::vector<ClipFilterGraph::Input> inputs = { { m_width, m_height, m_format, centiseconds },
        { m_palette->width, m_palette->height, AVPixelFormat(m_palette->format), centiseconds } };
    m_mapping = ClipFilterGraph::create(mappingFilter, inputs, &error);
    if (m_mapping) {
        m_palette->pts = 0;
        if (!m_mapping->push(1, m_palette.get()) || !m_mapping->push(1, nullptr))
            m_mapping.reset();
    }
    if (m_mapping)
        m_encoder = ClipPictureEncoder::open(GifPictures(m_width, m_height), &error);
    // The muxer holds each picture until the next one tells how long it
    // lasts; the last one is told here.
    const OptionList options = { { "final_delay", QString::number(m_shownCs.rbegin()->second) } };
    if (m_encoder)
        m_writer = MediaFileWriter::create(m_request.target, m_request.muxer, options, &error);
    if (!m_writer) {
        Log("Screencast", 2, "clip: %s",
            qUtf8Printable(error.isEmpty() ? QStringLiteral("no palette mapping") : error));
        return false;
    }
    const int index = m_writer->addStream(m_encoder->context());
    m_encoder->setOutput(m_writer.get(), index);
    return index >= 0 && m_writer->writeHeader();
}

bool ClipGifCut::encode(AVFrame* picture, int64_t startCs)
{
    const auto shown = m_shownCs.find(startCs);
    if (shown == m_shownCs.end())
        return true;
    const int64_t durationCs = shown->second;
    AVFramePtr timed(av_frame_clone(picture));
    if (!timed)
        return false;
    timed->pts = startCs;
    m_durationsCs.push_back(durationCs);
    return m_mapping->push(0, timed.get()) && encodeMapped();
}

bool ClipGifCut::encodeMapped()
{
    while (AVFramePtr mapped = m_mapping->pull()) {
        if (m_durationsCs.empty())
            return false;
        const int64_t durationCs = m_durationsCs.front();
        m_durationsCs.pop_front();
        if (!m_encoder->encode(mapped.get(), mapped->pts, durationCs))
            return false;
    }
    return true;
}
