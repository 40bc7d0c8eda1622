#pragma once

#include "core/FfmpegPtr.h"
#include "engine/EngineTypes.h"
#include "output/MediaFileWriter.h"
#include "player/AudioTargetFormats.h"

#include <QString>

#include <memory>

namespace screencast::player {

// Why a conversion ended without its file: the code the program is told and a line for the log.
struct AudioConversionFailure {
    SRErrorCode code = SRError_None;
    QString what;
};

// The file a conversion makes: the format's encoder writing into the format's
// muxer. A file that was not finished is removed, also when finishing it failed.
class AudioFileEncoder {
public:
    // Null, with failure filled, when the file or the encoder cannot be made.
    static std::unique_ptr<AudioFileEncoder> create(
        const QString& path, const AudioTargetFormat& format, int quality, AudioConversionFailure* failure);

    // What encode() takes: its sample format, and its frame size (0 = any).
    AVSampleFormat sampleFormat() const { return m_encoder->sample_fmt; }
    int frameSize() const { return m_encoder->frame_size; }
    // A frame of sound at the engine's rate, its pts in frames; null drains the encoder.
    bool encode(const AVFrame* frame, AudioConversionFailure* failure);
    // Drains the encoder and completes the file.
    bool finish(AudioConversionFailure* failure);

private:
    AudioFileEncoder() = default;

    QString m_path;
    std::unique_ptr<MediaFileWriter> m_file;
    AVCodecContextPtr m_encoder;
    int m_streamIndex = -1;
};

} // namespace screencast::player
