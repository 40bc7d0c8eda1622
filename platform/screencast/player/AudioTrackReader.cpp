/*
 * Delivers an exact stretch of a recorded WAV track piece by piece. open() checks the sound's
 * format and seeks to the begin, read() pulls packets until one yields samples, and
 * takeFromPacket() trims each packet to the stretch. They share m_nextFrame, the next frame
 * wanted, which only moves forward and from which framesRead() is counted.
 */
#include "player/AudioTrackReader.h"

#include <QFile>

#include <algorithm>

using screencast::player::AudioTrackReader;

namespace {

constexpr AVRational FrameTimeBase { 1, screencast::audio::SampleRate };

// The format must match exactly, because takeFromPacket() reinterprets the packet bytes as samples
// without converting them.
bool isEngineSound(const AVCodecParameters* sound)
{
    return sound->codec_id == AV_CODEC_ID_PCM_S16LE && sound->sample_rate == screencast::audio::SampleRate
        && sound->ch_layout.nb_channels == screencast::audio::Channels;
}

} // namespace

AudioTrackReader::AudioTrackReader(AVInputPtr input, AudioFrameRange range)
    : m_input(std::move(input))
    , m_packet(av_packet_alloc())
    , m_range(range)
    , m_nextFrame(range.beginFrame)
{
}

std::unique_ptr<AudioTrackReader> AudioTrackReader::open(const QString& path, AudioFrameRange range, QString* error)
{
    // The tracks are WAV files by construction: no probing that could take something else for sound.
    const AVInputFormat* wav = av_find_input_format("wav");
    AVFormatContext* opened = nullptr;
    int result = avformat_open_input(&opened, QFile::encodeName(path).constData(), wav, nullptr);
    if (result < 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, FfmpegErrorText(result));
        return nullptr;
    }
    // A failed open leaves nothing to free; from here on the input is closed on every return.
    AVInputPtr input(opened);
    if (input->nb_streams != 1 || !isEngineSound(input->streams[0]->codecpar)) {
        *error = QStringLiteral("%1 is no audio recording of this program").arg(path);
        return nullptr;
    }
    if (range.beginFrame > 0) {
        // PCM seeks to the exact byte; reading drops whatever lies before the stretch all the same.
        const int64_t timestamp = av_rescale_q(range.beginFrame, FrameTimeBase, input->streams[0]->time_base);
        // Seeking backward lands at or before the begin, so no wanted frame is passed over.
        result = av_seek_frame(input.get(), 0, timestamp, AVSEEK_FLAG_BACKWARD);
        if (result < 0) {
            *error = QStringLiteral("cannot seek in %1: %2").arg(path, FfmpegErrorText(result));
            return nullptr;
        }
    }
    std::unique_ptr<AudioTrackReader> reader(new AudioTrackReader(std::move(input), range));
    if (!reader->m_packet) {
        *error = QStringLiteral("no memory to read %1").arg(path);
        return nullptr;
    }
    return reader;
}

bool AudioTrackReader::read(std::vector<audio::Sample>* samples, QString* error)
{
    samples->clear();
    // A packet may yield nothing, for instance when it lies before the stretch, so reading goes on
    // until there are samples. An empty result with true therefore means the end, and m_fileEnded
    // keeps later calls from reading again.
    while (samples->empty() && !m_fileEnded && m_nextFrame < m_range.endFrame) {
        const int result = av_read_frame(m_input.get(), m_packet.get());
        if (result == AVERROR_EOF) {
            m_fileEnded = true;
            break;
        }
        if (result < 0) {
            *error = QStringLiteral("cannot read %1: %2").arg(QString::fromUtf8(m_input->url), FfmpegErrorText(result));
            return false;
        }
        takeFromPacket(samples);
        av_packet_unref(m_packet.get());
    }
    return true;
}

void AudioTrackReader::takeFromPacket(std::vector<audio::Sample>* samples)
{
    const AVStream* stream = m_input->streams[0];
    if (m_packet->stream_index != 0 || m_packet->pts == AV_NOPTS_VALUE)
        return;
    const int64_t packetFrame = av_rescale_q(m_packet->pts, stream->time_base, FrameTimeBase);
    const int64_t packetFrames = m_packet->size / audio::BytesPerFrame;
    // A packet of 1024 frames at frame 1000 covers 1000 to 2024. With m_nextFrame 1500 and
    // endFrame 2000, frames 1500 to 2000 are taken, starting 500 frames into the packet.
    const int64_t fromFrame = std::max(packetFrame, m_nextFrame);
    const int64_t toFrame = std::min(packetFrame + packetFrames, m_range.endFrame);
    if (toFrame <= fromFrame)
        return;
    // The engine's files hold its own sample format, which this machine reads as it is.
    const auto* first
        = reinterpret_cast<const audio::Sample*>(m_packet->data) + (fromFrame - packetFrame) * audio::Channels;
    // Samples are interleaved, so frame counts are multiplied by the channels.
    samples->insert(samples->end(), first, first + (toFrame - fromFrame) * audio::Channels);
    // If the timestamps leave a gap, it is passed over and framesRead() counts it as read.
    m_nextFrame = toFrame;
}
