#pragma once

#include "audio/AudioRecordFiles.h"
#include "audio/RecordingErrors.h"
#include "audio/SoundDrain.h"
#include "audio/SourceTrack.h"
#include "audio/WavFile.h"
#include "engine/EngineObjects.h"
#include "output/RecordingClock.h"

#include <atomic>
#include <memory>
#include <vector>

namespace screencast::audio {

// An audio-only recording into the engine's own files (AudioRecordFiles): each
// source is written to its own lossless track as it comes, and the tracks stay
// after release for the player, the duration query and the converter.
//
// Threads: the program's calls come on the UI thread; each source's capture
// thread fills its track; the writer thread takes the tracks into the files
// every WriteIntervalMs, a little behind the sound so that late chunks still
// land in place, and on release up to the stop.
class AudioRecorder final : public CAudioRecoderObject {
public:
    // Null, with the reason logged, when a source asked for cannot be recorded
    // or another recording holds the files.
    static AudioRecorder* create(CRecoderCallback* callback, bool systemSound, bool microphone);

    void release() override;
    void start() override;
    void pause() override;
    void resume() override;
    qint64 size() override;

private:
    struct TrackFile {
        std::unique_ptr<SourceTrack> track;
        std::unique_ptr<WavWriter> file;
        bool failed = false;
    };

    // Ends through release() alone; create() drops a recorder that could not be set up.
    friend struct std::default_delete<AudioRecorder>;
    explicit AudioRecorder(CRecoderCallback* callback);
    ~AudioRecorder() override;
    void writeUpTo(TrackFile& trackFile, int64_t endFrame);
    void finish();

    AudioRecordFiles::Lease m_lease;
    RecordingErrors m_errors;
    RecordingClock m_clock;
    std::vector<TrackFile> m_tracks;
    std::atomic<qint64> m_bytes { 0 };
    // Last: its thread writes the tracks above.
    SoundDrain m_writer;
};

} // namespace screencast::audio
