#include "audio/SoundTrack.h"

#include "Log.h"
#include "engine/RecordEnums.h"
#include "output/EncoderDrain.h"
#include "output/MediaFileWriter.h"
#include "output/RecordingClock.h"

#include <algorithm>

using screencast::audio::SoundTrack;

namespace {

// How often the track moves sound into the file.
constexpr std::chrono::milliseconds MixInterval(50);
// The frames AAC and the mixer work in; PCM takes any size and gets the same.
constexpr int FallbackFrameSize = 1024;
// The program passes the user's speaker delay (0 to -500 ms) with this added for
// the latency of the system-sound capture it was first made for. Sound here is
// stamped with its own capture time and needs no such allowance: only the
// user's part shifts it.
constexpr int ProgramSpeakerDelayBaseMs = -85;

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

SoundTrack::SoundTrack(int fileType, AudioOpt options, QString microphoneSource)
    : m_options(options)
    , m_microphoneSource(std::move(microphoneSource))
    , m_codec(ChooseSoundCodec(fileType, options.codec))
    , m_drain(MixInterval, [this](const std::vector<int64_t>& endFrames) {
        // Every source up to the same frame: the mixer adds them side by side.
        mixUpTo(*std::min_element(endFrames.begin(), endFrames.end()));
    })
{
}

// A recorder that never started or stopped its tracks still ends their thread: m_drain does.
SoundTrack::~SoundTrack() = default;

bool SoundTrack::addStream(MediaFileWriter& writer)
{
    const char* name = m_codec.encoder;
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        Log("Screencast", 2, "sound track: this FFmpeg has no encoder %s", name);
        return false;
    }
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_encoder) {
        Log("Screencast", 2, "sound track: no memory for the %s encoder", name);
        return false;
    }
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
    m_errors.emplace(std::move(reportError));
    const int64_t systemSoundShiftUs = int64_t(m_options.speakerDelay - ProgramSpeakerDelayBaseMs) * 1000;
    m_sources = OpenSourceTracks(m_options.recordSystemSound, m_options.recordMicrophone, clock, systemSoundShiftUs,
        *m_errors, m_microphoneSource);
    if (m_sources.empty()) {
        m_errors->report(m_options.recordMicrophone ? SRError_Microphone : SRError_AudioHardwareNotRunning,
            "the sound track's sources cannot be recorded");
        return false;
    }
    std::vector<SourceTrack*> sources;
    for (const std::unique_ptr<SourceTrack>& source : m_sources)
        sources.push_back(source.get());
    m_drain.setSources(std::move(sources));
    m_drain.start(clock);
    return true;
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
    const EncodeResult result = EncodeAndDrain(m_encoder.get(), frame, [this](AVPacketPtr packet) {
        m_writer->write(packet.get(), m_streamIndex, m_encoder->time_base);
        return true;
    });
    if (result.error < 0)
        soundLost(result.error);
}

void SoundTrack::soundLost(int error)
{
    // Every later frame may fail the same way: one line says it.
    if (m_soundLostLogged)
        return;
    m_soundLostLogged = true;
    Log("Screencast", 2, "sound track: encoding sound failed, such sound is left out (logged once): %s",
        qUtf8Printable(FfmpegErrorText(error)));
}

void SoundTrack::stop(int64_t endTimelineUs)
{
    if (!m_drain.running())
        return;
    m_drain.stop(RecordingClock::NowUs());
    mixUpTo(FramesFromUs(endTimelineUs));
    m_mixer->end();
    while (AVFramePtr frame = m_mixer->pull())
        encode(frame.get());
    encode(nullptr);
    Log("Screencast", 1, "sound track ended at %.3f s", double(endTimelineUs) / 1e6);
}
