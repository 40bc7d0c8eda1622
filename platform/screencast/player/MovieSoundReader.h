#pragma once

#include "audio/AudioFormat.h"
#include "core/FfmpegPtr.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace screencast::player {

class ClipDecoder;
class ClipSource;
class SoundQueue;

// A movie file's sound track, decoded and resampled into the engine's format
// and queued on the movie's timeline.
class MovieSoundReader {
public:
    // Null, with error filled, when the file cannot be read; null with error
    // empty when it holds no sound.
    static std::unique_ptr<MovieSoundReader> open(
        const QString& path, const std::atomic<bool>& cancelled, QString* error);
    ~MovieSoundReader();

    // Reading goes on from positionS (or a little before it).
    void seek(double positionS);
    // Reads on until the queue holds the sound up to untilS, or the sound ends.
    void fill(SoundQueue& queue, double untilS);

private:
    MovieSoundReader() = default;
    // Appends a decoded frame to the queue in the engine's format.
    void queue(AVFrame* frame, SoundQueue& queue);

    std::unique_ptr<ClipSource> m_source;
    std::unique_ptr<ClipDecoder> m_decoder;
    AVPacketPtr m_packet;
    SwrContextPtr m_resampler;
    std::vector<audio::Sample> m_converted;
    // The frame of the engine's rate that the next sound starts at; none until the first after a seek.
    std::optional<int64_t> m_nextFrame;
    bool m_ended = false;
};

} // namespace screencast::player
