#pragma once

#include "audio/AudioFormat.h"

#include <QFile>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace screencast::player {

// The engine's audio tracks (one WAV file per source, in its one sample format)
// read together as one sound: each source at its own volume, added and clipped.
class TrackMix {
public:
    // The tracks that open; none when no path names one of the engine's files.
    explicit TrackMix(const QStringList& paths);

    bool isEmpty() const { return m_tracks.empty(); }
    qint64 frameCount() const { return m_frameCount; }
    double durationS() const { return double(m_frameCount) / audio::SampleRate; }

    // Track index as in the paths given; 0.0 silent, 1.0 as recorded.
    void setVolume(int track, float volume);
    void seekFrame(qint64 frame);
    qint64 frame() const;
    // Mixes up to `frames` frames from the current frame on; returns how many, 0 at the end.
    qint64 read(audio::Sample* out, qint64 frames);

private:
    struct Track {
        std::unique_ptr<QFile> file;
        qint64 frameCount = 0;
        float volume = 1.0f;
    };

    mutable std::mutex m_mutex; // the sound device reads while the UI seeks and sets volumes
    std::vector<Track> m_tracks;
    qint64 m_frameCount = 0;
    qint64 m_frame = 0;
    std::vector<audio::Sample> m_trackBuffer;
};

// The loudest sample of each of `buckets` equal stretches of the tracks,
// 0.0 to 1.0, for drawing the sound. Stops early, returning nothing, when
// `stop` turns true.
std::vector<float> TrackPeaks(const QStringList& paths, int buckets, const std::function<bool()>& stop);

} // namespace screencast::player
