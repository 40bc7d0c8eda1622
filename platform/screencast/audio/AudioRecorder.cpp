#include "audio/AudioRecorder.h"

#include "Log.h"

#include <QFile>

using screencast::audio::AudioRecorder;

namespace {

// How often the writer moves sound into the files (and the size figure moves).
constexpr std::chrono::milliseconds WriteInterval(100);
// A source's sound is waited for this long before its stretch is written as silence.
constexpr int64_t LateSoundUs = 1000000;
// On release, how long to wait for the sound of the last moments to come in, all
// sources together: the program's thread waits.
constexpr int64_t FinalSoundWaitUs = 1000000;

} // namespace

AudioRecorder::AudioRecorder(CRecoderCallback* callback)
    : m_errors([callback](SRErrorCode code) {
        if (callback)
            callback->OnError(code);
    })
{
}

AudioRecorder::~AudioRecorder() = default;

AudioRecorder* AudioRecorder::create(CRecoderCallback* callback, bool systemSound, bool microphone)
{
    if (!systemSound && !microphone) {
        Log("Screencast", 2, "an audio recording needs system sound, the microphone or both");
        return nullptr;
    }
    std::unique_ptr<AudioRecorder> recorder(new AudioRecorder(callback));
    if (!recorder->m_lease.isHeld()) {
        Log("Screencast", 2, "another audio recording is running");
        return nullptr;
    }
    // A new recording replaces the last one.
    recorder->m_lease.removeLastRecording();
    std::vector<std::unique_ptr<SourceTrack>> tracks
        = OpenSourceTracks(systemSound, microphone, recorder->m_clock, 0, recorder->m_errors);
    if (tracks.empty())
        return nullptr;
    for (std::unique_ptr<SourceTrack>& track : tracks) {
        const QString path = track->kind() == SourceTrack::Kind::SystemSound ? AudioRecordFiles::SystemSoundPath()
                                                                             : AudioRecordFiles::MicrophonePath();
        std::unique_ptr<WavWriter> file = WavWriter::create(path);
        if (!file) {
            Log("Screencast", 2, "cannot write %s", qUtf8Printable(path));
            return nullptr;
        }
        recorder->m_bytes += file->fileSize();
        recorder->m_tracks.push_back(TrackFile { std::move(track), std::move(file) });
    }
    Log("Screencast", 1, "audio recording ready: system sound %d, microphone %d", int(systemSound), int(microphone));
    return recorder.release();
}

void AudioRecorder::start()
{
    if (m_writer.joinable()) {
        Log("Screencast", 2, "the audio recording has already started");
        return;
    }
    // The timeline starts now; a source still waking up is silence until it delivers.
    m_clock.start(RecordingClock::NowUs());
    m_writer = std::thread(&AudioRecorder::writeLoop, this);
    Log("Screencast", 1, "audio recording started");
}

void AudioRecorder::pause()
{
    m_clock.pause(RecordingClock::NowUs());
    Log("Screencast", 1, "audio recording paused");
}

void AudioRecorder::resume()
{
    m_clock.resume(RecordingClock::NowUs());
    Log("Screencast", 1, "audio recording resumed");
}

qint64 AudioRecorder::size()
{
    return m_bytes.load();
}

void AudioRecorder::writeUpTo(TrackFile& trackFile, int64_t endFrame)
{
    if (trackFile.failed)
        return;
    const std::vector<Sample> sound = trackFile.track->take(endFrame);
    if (sound.empty())
        return;
    const qint64 before = trackFile.file->fileSize();
    if (!trackFile.file->write(sound.data(), int64_t(sound.size()) / Channels)) {
        trackFile.failed = true;
        m_errors.report(SRError_WriteFile, "the audio recording cannot be written");
    }
    m_bytes += trackFile.file->fileSize() - before;
}

void AudioRecorder::writeLoop()
{
    std::unique_lock<std::mutex> lock(m_writerMutex);
    while (!m_writerWake.wait_for(lock, WriteInterval, [this] { return m_writerStop; })) {
        const int64_t nowUs = RecordingClock::NowUs();
        const int64_t nowFrames = FramesFromUs(m_clock.recordedUs(nowUs));
        const int64_t staleFrames = FramesFromUs(m_clock.recordedUs(nowUs - LateSoundUs));
        for (TrackFile& trackFile : m_tracks)
            writeUpTo(trackFile, std::min(nowFrames, trackFile.track->readyFrames(staleFrames)));
    }
}

void AudioRecorder::finish()
{
    const int64_t stopUs = RecordingClock::NowUs();
    // The end is a pause that lasts: nothing after it lands in the tracks.
    m_clock.pause(stopUs);
    if (m_writer.joinable()) {
        for (TrackFile& trackFile : m_tracks)
            trackFile.track->waitForSound(stopUs, stopUs + FinalSoundWaitUs);
    }
    for (TrackFile& trackFile : m_tracks)
        trackFile.track->close();
    if (m_writer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_writerMutex);
            m_writerStop = true;
        }
        m_writerWake.notify_one();
        m_writer.join();
    }
    // Every track ends at the stop, so the tracks are of one length.
    const int64_t endFrame = FramesFromUs(m_clock.recordedUs(stopUs));
    for (TrackFile& trackFile : m_tracks) {
        writeUpTo(trackFile, endFrame);
        if (!trackFile.file->finish() && !trackFile.failed)
            m_errors.report(SRError_WriteFile, "the audio recording cannot be completed");
    }
    Log("Screencast", 1, "audio recording stopped: %.3f s, %lld bytes", double(endFrame) / SampleRate,
        static_cast<long long>(m_bytes.load()));
}

void AudioRecorder::release()
{
    finish();
    delete this;
}
