#pragma once

#include "core/FfmpegPtr.h"

#include <QString>

#include <atomic>
#include <memory>

namespace screencast::player {

// The file a clip is cut from: its picture stream, its sound stream if it has
// one, and reading from a key picture before a point of its timeline. Second 0
// of that timeline is where the file begins, as players count it. Reading stops
// with AVERROR_EXIT once cancelled is set, also while it waits for the disk.
class ClipSource {
public:
    // Null, with error filled, for a file that cannot be read or holds no picture.
    static std::unique_ptr<ClipSource> open(const QString& path, const std::atomic<bool>& cancelled, QString* error);

    AVStream* picture() const { return m_picture; }
    // Null for a file without sound.
    AVStream* sound() const { return m_sound; }
    // The time of the file's timeline, in the stream's time base.
    int64_t streamTime(double seconds, const AVStream* stream) const;
    // A time of the stream, in seconds of the file's timeline.
    double seconds(int64_t streamTime, const AVStream* stream) const;

    // Where the picture stream ends, in its time base: the last picture lasts
    // until there (a still screen sends no more pictures until the recording
    // ends). AV_NOPTS_VALUE when the file does not say.
    int64_t pictureEndTs() const;

    // Reading goes on from the last key picture at or before seconds, or from
    // the start when the file cannot seek there. False when it can do neither.
    bool seekBefore(double seconds);
    // Reading goes on from the first packet. False when the file cannot go back.
    bool seekToStart();
    // The next packet of the picture or sound stream: 0, AVERROR_EOF at the
    // end, another error when the file cannot be read on.
    int read(AVPacket* packet);

private:
    ClipSource() = default;

    AVInputPtr m_input;
    AVStream* m_picture = nullptr;
    AVStream* m_sound = nullptr;
    int64_t m_startUs = 0; // where the timeline begins, in AV_TIME_BASE units
};

} // namespace screencast::player
