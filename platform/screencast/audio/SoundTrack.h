#pragma once

#include "audio/AudioMixer.h"
#include "audio/RecordingErrors.h"
#include "audio/SoundDrain.h"
#include "audio/SourceTrack.h"
#include "core/FfmpegPtr.h"
#include "output/CodecTable.h"
#include "output/RecordingTrack.h"

#include <memory>
#include <optional>
#include <vector>

namespace screencast::audio {

// The sound track of a screen recording: system sound, the microphone or both
// (mixed), shifted by the speaker delay, encoded (AAC, or PCM beside ProRes) into
// the recording's file on the recording's timeline, so that it plays in step with
// the picture and pauses cut both at the same instant.
//
// Threads: addStream, start and stop come from the video recorder; each
// source's capture thread fills its SourceTrack; the track's own thread, every
// MixInterval, takes what the sources have into the mixer and the encoder, and
// hands the packets to the file. stop() ends that thread and writes the rest.
// The picture does not wait for the sound: until a source delivers (an idle
// device may take a moment to wake), its stretch of the track is silence.
class SoundTrack final : public RecordingTrack {
public:
    // fileType is the recording's OutputVideoFileType: a codec it cannot take becomes the first it can.
    // microphoneSource names the sound server's source recorded as the microphone; empty: the default input.
    SoundTrack(int fileType, AudioOpt options, QString microphoneSource = QString());
    ~SoundTrack() override;

    bool addStream(MediaFileWriter& writer) override;
    bool start(RecordingClock& clock, ErrorReport reportError) override;
    void stop(int64_t endTimelineUs) override;

private:
    void mixUpTo(int64_t endFrame);
    void encode(const AVFrame* frame);
    // Sound the encoder fails on is left out while the picture goes on; the
    // first failure is logged.
    void soundLost(int error);

    const AudioOpt m_options;
    const QString m_microphoneSource;
    const RecordingCodec& m_codec; // a sound codec the container takes
    MediaFileWriter* m_writer = nullptr;
    AVCodecContextPtr m_encoder;
    int m_streamIndex = -1;
    std::unique_ptr<AudioMixer> m_mixer;
    // Used by the drain's thread, then by stop() once that thread has ended.
    bool m_soundLostLogged = false;

    std::optional<RecordingErrors> m_errors;
    std::vector<std::unique_ptr<SourceTrack>> m_sources;
    // Last: it ends its thread, which uses all of the above, before they go.
    SoundDrain m_drain;
};

} // namespace screencast::audio
