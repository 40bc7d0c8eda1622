#include "audio/SoundTrack.h"

#include "Log.h"
#include "engine/RecordEnums.h"
#include "engine/ScreenCast.h"
#include "output/MediaFileWriter.h"
#include "output/RecordingClock.h"

#include <algorithm>

using screencast::audio::SoundTrack;

namespace {

// How often the track moves sound into the file.
constexpr std::chrono::milliseconds MixInterval(50);
// A source's sound is waited for this long before its stretch is mixed as silence.
constexpr int64_t LateSoundUs = 1000000;
// On stop, how long to wait for the sound of the last moments to come in, all
// sources together: the program's thread waits.
constexpr int64_t FinalSoundWaitUs = 1000000;
// The frames AAC and the mixer work in; PCM takes any size and gets the same.
constexpr int FallbackFrameSize = 1024;
// The program passes the user's speaker delay (0 to -500 ms) with this added for
// the latency of the system-sound capture it was first made for. Sound here is
// stamped with its own capture time and needs no such allowance: only the
// user's part shifts it.
constexpr int ProgramSpeakerDelayBaseMs = -85;

// The codec asked for when the container takes it, else the container's first sound codec.
int containerCodec(int fileType, int requested)
{
    const int* lists = GetAVFormatCodecs(fileType);
    if (!lists)
        return AudioCodec_AAC;
    while (*lists != 0)
        ++lists; // past the video codecs
    const int* audioCodecs = lists + 1;
    for (const int* codec = audioCodecs; *codec != 0; ++codec) {
        if (*codec == requested)
            return requested;
    }
    Log("Screencast", 1, "sound track: output type %d takes no sound codec %d", fileType, requested);
    return *audioCodecs != 0 ? *audioCodecs : AudioCodec_AAC;
}

const char* encoderName(int codec)
{
    switch (codec) {
    case AudioCodec_PCM16:
        return "pcm_s16le";
    case AudioCodec_PCM24:
        return "pcm_s24le";
    default:
        return "aac";
    }
}

// AAC bit rates of the quality levels, stereo; "Lossless" is AAC's best.
int64_t aacBitRate(int quality)
{
    switch (quality) {
    case RP_Quality_Lowest:
        return 64000;
    case RP_Quality_Low:
        return 96000;
    case RP_Quality_High:
        return 192000;
    case RP_Quality_Highest:
        return 256000;
    case RP_Quality_Lossless:
        return 320000;
    default:
        return 128000;
    }
}

} // namespace

SoundTrack::SoundTrack(int fileType, AudioOpt options)
    : m_options(options)
    , m_codec(containerCodec(fileType, options.codec))
{
}

SoundTrack::~SoundTrack()
{
    // A recorder that never started or stopped its tracks still ends their thread.
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_stopMutex);
            m_stopping = true;
        }
        m_stopWake.notify_one();
        m_thread.join();
    }
}

bool SoundTrack::addStream(MediaFileWriter& writer)
{
    const char* name = encoderName(m_codec);
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        Log("Screencast", 2, "sound track: this FFmpeg has no encoder %s", name);
        return false;
    }
    m_encoder.reset(avcodec_alloc_context3(codec));
    m_encoder->sample_rate = SampleRate;
    av_channel_layout_default(&m_encoder->ch_layout, Channels);
    m_encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    m_encoder->time_base = AVRational { 1, SampleRate };
    if (codec->id == AV_CODEC_ID_AAC)
        m_encoder->bit_rate = aacBitRate(m_options.quality);
    // Every container a screen recording with sound goes into (MP4, MOV, M4V) keeps codec headers apart.
    m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(m_encoder.get(), codec, nullptr);
    if (opened < 0) {
        Log("Screencast", 2, "sound track: %s does not open: %s", name, qUtf8Printable(FfmpegErrorText(opened)));
        return false;
    }
    const int sources = int(m_options.recordSystemSound) + int(m_options.recordMicrophone);
    QString error;
    m_mixer = AudioMixer::create(
        sources, m_encoder->sample_fmt, m_encoder->frame_size > 0 ? m_encoder->frame_size : FallbackFrameSize, &error);
    if (!m_mixer) {
        Log("Screencast", 2, "sound track: %s", qUtf8Printable(error));
        return false;
    }
    m_streamIndex = writer.addStream(m_encoder.get());
    m_writer = &writer;
    Log("Screencast", 1, "sound track: %s, system sound %d, microphone %d, speaker delay %d ms", name,
        int(m_options.recordSystemSound), int(m_options.recordMicrophone), m_options.speakerDelay);
    return m_streamIndex >= 0;
}

bool SoundTrack::start(RecordingClock& clock, ErrorReport reportError)
{
    m_clock = &clock;
    m_errors.emplace(std::move(reportError));
    const int64_t systemSoundShiftUs = int64_t(m_options.speakerDelay - ProgramSpeakerDelayBaseMs) * 1000;
    m_sources = OpenSourceTracks(
        m_options.recordSystemSound, m_options.recordMicrophone, clock, systemSoundShiftUs, *m_errors);
    if (m_sources.empty()) {
        m_errors->report(m_options.recordMicrophone ? SRError_Microphone : SRError_AudioHardwareNotRunning,
            "the sound track's sources cannot be recorded");
        return false;
    }
    m_thread = std::thread(&SoundTrack::run, this);
    return true;
}

void SoundTrack::run()
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    while (!m_stopWake.wait_for(lock, MixInterval, [this] { return m_stopping; })) {
        const int64_t nowUs = RecordingClock::NowUs();
        const int64_t staleFrames = FramesFromUs(m_clock->recordedUs(nowUs - LateSoundUs));
        // Every source up to the same frame: the mixer adds them side by side.
        int64_t endFrame = FramesFromUs(m_clock->recordedUs(nowUs));
        for (const std::unique_ptr<SourceTrack>& source : m_sources)
            endFrame = std::min(endFrame, source->readyFrames(staleFrames));
        mixUpTo(endFrame);
    }
}

void SoundTrack::mixUpTo(int64_t endFrame)
{
    for (size_t input = 0; input < m_sources.size(); ++input) {
        const int64_t firstFrame = m_sources[input]->takenFrames();
        if (!m_mixer->push(int(input), m_sources[input]->take(endFrame), firstFrame))
            m_errors->report(SRError_Unknown, "the sound cannot be mixed");
    }
    while (AVFramePtr frame = m_mixer->pull())
        encode(frame.get());
}

void SoundTrack::encode(const AVFrame* frame)
{
    if (avcodec_send_frame(m_encoder.get(), frame) < 0)
        return;
    AVPacketPtr packet(av_packet_alloc());
    while (avcodec_receive_packet(m_encoder.get(), packet.get()) == 0)
        m_writer->write(packet.get(), m_streamIndex, m_encoder->time_base);
}

void SoundTrack::stop(int64_t endTimelineUs)
{
    if (!m_thread.joinable())
        return;
    const int64_t stopUs = RecordingClock::NowUs();
    for (const std::unique_ptr<SourceTrack>& source : m_sources)
        source->waitForSound(stopUs, stopUs + FinalSoundWaitUs);
    for (const std::unique_ptr<SourceTrack>& source : m_sources)
        source->close();
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopWake.notify_one();
    m_thread.join();
    mixUpTo(FramesFromUs(endTimelineUs));
    m_mixer->end();
    while (AVFramePtr frame = m_mixer->pull())
        encode(frame.get());
    encode(nullptr);
    Log("Screencast", 1, "sound track ended at %.3f s", double(endTimelineUs) / 1e6);
}
