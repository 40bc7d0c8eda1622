#pragma once

#include "audio/AudioFormat.h"
#include "core/FfmpegPtr.h"

#include <QString>

#include <memory>
#include <vector>

namespace screencast::player {

// A stretch of a recording in frames of the engine's rate: [beginFrame, endFrame).
struct AudioFrameRange {
    int64_t beginFrame = 0;
    int64_t endFrame = 0;
    int64_t frames() const { return endFrame - beginFrame; }
};

// Reads a stretch of one of the engine's recorded tracks (AudioRecordFiles),
// exact to the sample at both ends, in the order it was recorded.
class AudioTrackReader {
public:
    // Null, with error filled, when the file is no track of the engine's or cannot be read.
    static std::unique_ptr<AudioTrackReader> open(const QString& path, AudioFrameRange range, QString* error);

    // The next sound of the stretch into samples, empty once it is all read (or
    // the file ends first). False, with error filled, when the file cannot be read.
    bool read(std::vector<audio::Sample>* samples, QString* error);
    // Frames of the stretch read so far.
    int64_t framesRead() const { return m_nextFrame - m_range.beginFrame; }

private:
    AudioTrackReader(AVInputPtr input, AudioFrameRange range);
    // Appends the part of the read packet that lies in the stretch.
    void takeFromPacket(std::vector<audio::Sample>* samples);

    AVInputPtr m_input;
    AVPacketPtr m_packet;
    AudioFrameRange m_range;
    int64_t m_nextFrame = 0;
    bool m_fileEnded = false; // before the stretch did: a track cut short
};

} // namespace screencast::player
