/*
 * Opens a camera through libavdevice and turns its packets into decoded pictures with capture
 * times. open() finds the input format, asks for a mode if the source is a V4L2 device, opens it
 * without blocking and leaves the rest to openDecoder(), which settles the size and rate reported
 * from then on. Each read() takes at most one packet and gives at most one picture. The packet and
 * the decoder are used again by the next read(), so calls must not overlap.
 */
#include "camera/CameraInput.h"

#include "Log.h"
#include "camera/CameraModes.h"
#include "camera/V4l2Devices.h"
#include "output/RecordingClock.h"

#include <QStringList>

extern "C" {
#include <libavdevice/avdevice.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>

using screencast::camera::CameraInput;

namespace {

// A camera whose stream tells no rate records at the usual webcam rate.
constexpr int FallbackFrameRate = 30;
// Above this a rate is not a camera's but a broken stream's; files take up to it.
constexpr int HighestFrameRate = 120;

screencast::OptionList inputOptions(const screencast::camera::CameraSource& source)
{
    using namespace screencast::camera;
    // Modes are a matter of V4L2 devices; any other input opens without options.
    if (source.inputFormat != QLatin1String("v4l2"))
        return {};
    const std::optional<CameraMode> mode = ChooseCameraMode(QueryV4l2Modes(source.url));
    if (!mode) {
        Log("Screencast", 2, "camera %s: no mode it offers is known, it opens as its driver chooses",
            qUtf8Printable(source.url));
        return {};
    }
    return CameraModeOptions(*mode);
}

int frameRateOf(const AVStream& stream)
{
    // The average rate is preferred and the stream's base rate stands in when it is unset.
    // 30000/1001 is 29.97 and gives 30, 1/4 rounds to 0 and is raised to 1, and 1000/1 is cut to
    // 120.
    const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return FallbackFrameRate;
    return std::clamp(int(std::lround(av_q2d(rate))), 1, HighestFrameRate);
}

} // namespace

std::unique_ptr<CameraInput> CameraInput::open(const CameraSource& source, QString* error)
{
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    const QByteArray formatName = source.inputFormat.toLatin1();
    const AVInputFormat* format = av_find_input_format(formatName.constData());
    if (!format) {
        *error = QStringLiteral("this FFmpeg has no %1 input").arg(source.inputFormat);
        return nullptr;
    }
    std::unique_ptr<CameraInput> input(new CameraInput);
    input->m_name = source.name;
    // Allocated here rather than by avformat_open_input, because the non-blocking flag has to be
    // set before the device opens. read() counts on it: the answer EAGAIN is how it learns that no
    // picture is ready.
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    context->flags |= AVFMT_FLAG_NONBLOCK;
    AVDictionary* raw = nullptr;
    QStringList asked;
    for (const auto& [key, value] : inputOptions(source)) {
        av_dict_set(&raw, key, value.toUtf8().constData(), 0);
        asked << QStringLiteral("%1=%2").arg(QString::fromLatin1(key), value);
    }
    // avformat_open_input frees the context when it fails.
    const int result = avformat_open_input(&context, source.url.toUtf8().constData(), format, &raw);
    // The call replaces the dictionary with the options it did not use, so ownership is taken
    // after it, and before the result is tested, to free them on either path.
    std::unique_ptr<AVDictionary, screencast::AVDictionaryFree> unused(raw);
    if (result < 0) {
        *error = QStringLiteral("%1 input %2 does not open: %3")
                     .arg(source.inputFormat, source.url, FfmpegErrorText(result));
        return nullptr;
    }
    // Handed over after a successful open, since a failed one has freed the context already.
    input->m_input.reset(context);
    if (!input->openDecoder(error))
        return nullptr;
    Log("Screencast", 1, "camera %s: %dx%d at %d fps, %s (%s)", qUtf8Printable(source.name), input->m_size.width(),
        input->m_size.height(), input->m_frameRate, avcodec_get_name(input->m_decoder->codec_id),
        asked.isEmpty() ? "as it comes" : qUtf8Printable(asked.join(QLatin1Char(' '))));
    return input;
}

bool CameraInput::openDecoder(QString* error)
{
    const AVCodec* codec = nullptr;
    // Finds the stream and its decoder together; both are checked, as the rest needs an index to
    // compare packets with and a codec to open.
    m_streamIndex = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_streamIndex < 0 || !codec) {
        *error = QStringLiteral("no picture stream the engine decodes");
        return false;
    }
    const AVStream* stream = m_input->streams[m_streamIndex];
    m_decoder.reset(avcodec_alloc_context3(codec));
    m_packet.reset(av_packet_alloc());
    if (!m_decoder || !m_packet || avcodec_parameters_to_context(m_decoder.get(), stream->codecpar) < 0) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    // One picture at a time, as it comes: frame threads would hold pictures back,
    // and a camera's picture decodes in a few milliseconds.
    m_decoder->thread_count = 1;
    const int result = avcodec_open2(m_decoder.get(), codec, nullptr);
    if (result < 0) {
        *error = QStringLiteral("the %1 decoder does not open: %2")
                     .arg(QString::fromLatin1(codec->name), FfmpegErrorText(result));
        return false;
    }
    m_size = QSize(stream->codecpar->width, stream->codecpar->height);
    m_frameRate = frameRateOf(*stream);
    // The size comes from the stream's parameters, before any picture is decoded. Recordings are
    // started with it, so a camera without one is refused here.
    if (m_size.isEmpty()) {
        *error = QStringLiteral("the camera tells no picture size");
        return false;
    }
    return true;
}

CameraInput::~CameraInput()
{
    if (m_undecodedPictures > 0)
        Log("Screencast", 2, "camera %s: %lld pictures did not decode", qUtf8Printable(m_name),
            qint64(m_undecodedPictures));
}

CameraInput::Reading CameraInput::read()
{
    Reading reading;
    const int result = av_read_frame(m_input.get(), m_packet.get());
    // The reading goes back as it was made: NotYet, with no picture.
    if (result == AVERROR(EAGAIN))
        return reading;
    if (result < 0) {
        Log("Screencast", 2, "camera %s ended: %s", qUtf8Printable(m_name), qUtf8Printable(FfmpegErrorText(result)));
        reading.status = Reading::Ended;
        return reading;
    }
    // Taken before decoding, so that the time the decoder needs does not count as part of the
    // capture time.
    const int64_t readUs = RecordingClock::NowUs();
    if (m_packet->stream_index != m_streamIndex) {
        // The same packet serves every read, so its data is released on each path that received
        // one.
        av_packet_unref(m_packet.get());
        return reading;
    }
    std::optional<int64_t> stampUs;
    // Stamps are converted from the stream's time base to microseconds: 40 at a base of 1/1000
    // becomes 40000. A packet without a stamp leaves stampUs empty, and the time read is then all
    // that m_times is given for it.
    if (m_packet->pts != AV_NOPTS_VALUE)
        stampUs = av_rescale_q(m_packet->pts, m_input->streams[m_streamIndex]->time_base, AV_TIME_BASE_Q);
    reading.capturedUs = m_times.capturedUs(stampUs, readUs);
    const int sent = avcodec_send_packet(m_decoder.get(), m_packet.get());
    // The decoder keeps its own reference to the data it accepted, so the packet can be released
    // whatever the result was.
    av_packet_unref(m_packet.get());
    reading.picture.reset(av_frame_alloc());
    if (!reading.picture) {
        Log("Screencast", 2, "camera %s: out of memory", qUtf8Printable(m_name));
        reading.status = Reading::Ended;
        return reading;
    }
    // A damaged picture (a camera's compressed picture cut short on the bus) is
    // skipped; the next one decodes on its own.
    if (sent < 0 || avcodec_receive_frame(m_decoder.get(), reading.picture.get()) < 0) {
        // The first such picture is logged at once and the others are counted for the destructor,
        // so a bad cable does not fill the log. The status stays NotYet and the caller simply asks
        // again.
        if (m_undecodedPictures++ == 0)
            Log("Screencast", 2, "camera %s: a picture did not decode, such pictures are skipped",
                qUtf8Printable(m_name));
        reading.picture.reset();
        return reading;
    }
    reading.status = Reading::Picture;
    return reading;
}
