/*
 * Records system sound, the microphone or both into one WAV file per source. create() claims the
 * files, opens the sources and pairs each with a file; start() then starts the clock and the
 * writer, whose regular callback moves finished sound from the tracks to the files. Pausing acts
 * on the clock alone, while the writer keeps running. release() stops the writer, writes the rest
 * up to the stop and deletes the recorder.
 */
#include "audio/AudioRecorder.h"

#include "Log.h"

#include <QFile>

using screencast::audio::AudioRecorder;

namespace {

// How often the writer moves sound into the files (and the size figure moves).
constexpr std::chrono::milliseconds WriteInterval(100);

} // namespace

// A null callback is allowed; errors are then dropped. The writer's callback uses this object, so
// the writer must not outlive it.
AudioRecorder::AudioRecorder(CRecoderCallback* callback)
    : m_errors([callback](SRErrorCode code) {
        if (callback)
            callback->OnError(code);
    })
    , m_writer(WriteInterval, [this](const std::vector<int64_t>& endFrames) {
        // End frames are matched to tracks by index, which holds because create() hands the
        // sources over in the order of m_tracks.
        for (size_t track = 0; track < m_tracks.size(); ++track)
            writeUpTo(m_tracks[track], endFrames[track]);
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
    // Owned here until the release() at the end, so each early return below destroys the recorder
    // and with it gives the lease back.
    std::unique_ptr<AudioRecorder> recorder(new AudioRecorder(callback));
    // Checked before the old files are touched, since without the lease they may belong to a
    // running recorder.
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
        // The size starts with what a new file already holds before any sound is written.
        recorder->m_bytes += file->fileSize();
        recorder->m_tracks.push_back(TrackFile { std::move(track), std::move(file) });
    }
    // Plain pointers stay valid because each track lives on the heap, wherever its TrackFile moves
    // within the vector.
    std::vector<SourceTrack*> sources;
    for (const TrackFile& trackFile : recorder->m_tracks)
        sources.push_back(trackFile.track.get());
    recorder->m_writer.setSources(std::move(sources));
    Log("Screencast", 1, "audio recording ready: system sound %d, microphone %d", int(systemSound), int(microphone));
    return recorder.release();
}

void AudioRecorder::start()
{
    // A second start would restart the clock under a running writer, so it is refused.
    if (m_writer.running()) {
        Log("Screencast", 2, "the audio recording has already started");
        return;
    }
    // The timeline starts now; a source still waking up is silence until it delivers.
    m_clock.start(RecordingClock::NowUs());
    // Started after the clock, whose timeline it is given to follow.
    m_writer.start(m_clock);
    Log("Screencast", 1, "audio recording started");
}

void AudioRecorder::pause()
{
    // Only the clock is told; the writer goes on and can still store sound from before the pause.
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
    // Atomic, because the writer thread adds to the figure while the program reads it.
    return m_bytes.load();
}

void AudioRecorder::writeUpTo(TrackFile& trackFile, int64_t endFrame)
{
    // After a failed write the track is left alone, so its error is reported once and the other
    // track goes on.
    if (trackFile.failed)
        return;
    const std::vector<Sample> sound = trackFile.track->take(endFrame);
    if (sound.empty())
        return;
    // The growth of the file is added rather than the length of the sound, so the total follows
    // what the file itself reports, even after a failed write.
    const qint64 before = trackFile.file->fileSize();
    if (!trackFile.file->write(sound.data(), int64_t(sound.size()) / Channels)) {
        trackFile.failed = true;
        m_errors.report(SRError_WriteFile, "the audio recording cannot be written");
    }
    m_bytes += trackFile.file->fileSize() - before;
}

void AudioRecorder::finish()
{
    // One instant is used for the pause, the writer and the length, so that all three agree on
    // where the recording ends.
    const int64_t stopUs = RecordingClock::NowUs();
    // The end is a pause that lasts: nothing after it lands in the tracks.
    m_clock.pause(stopUs);
    // Stopped before the loop below, which writes the same tracks from this thread.
    m_writer.stop(stopUs);
    // Every track ends at the stop, so the tracks are of one length.
    const int64_t endFrame = FramesFromUs(m_clock.recordedUs(stopUs));
    for (TrackFile& trackFile : m_tracks) {
        writeUpTo(trackFile, endFrame);
        // The file is finished even when an earlier write failed, but a track that has already
        // reported an error does not report a second one.
        if (!trackFile.file->finish() && !trackFile.failed)
            m_errors.report(SRError_WriteFile, "the audio recording cannot be completed");
    }
    Log("Screencast", 1, "audio recording stopped: %.3f s, %lld bytes", double(endFrame) / SampleRate,
        static_cast<long long>(m_bytes.load()));
}

void AudioRecorder::release()
{
    // Must come before the delete, as the destructor itself writes no remaining sound.
    finish();
    delete this;
}
