/*
 * Adds several WAV tracks into one sound, read in pieces from a shared current frame. Each track's
 * samples are found by frame number after a header of fixed size, so a seek only changes that
 * number. The longest track sets the length, and shorter ones are silent after their end.
 * TrackPeaks runs through a mix of its own, so it does not disturb one that is playing.
 */
#include "player/TrackMix.h"

#include "Log.h"
#include "audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using screencast::audio::BytesPerFrame;
using screencast::audio::Channels;
using screencast::audio::Sample;

// Enough to keep a read of the disk worth its cost without a long stall.
constexpr qint64 ChunkFrames = 4096;

std::unique_ptr<QFile> openTrack(const QString& path, qint64& frameCount)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly) || file->size() < screencast::audio::WavFile::HeaderBytes) {
        Log("Screencast", 2, "cannot read the audio track %s", qUtf8Printable(path));
        return nullptr;
    }
    // Whole frames only; a partly written last frame is dropped by the division.
    frameCount = (file->size() - screencast::audio::WavFile::HeaderBytes) / BytesPerFrame;
    return file;
}

Sample clipped(float value)
{
    // The casts to long match lround's result, since std::clamp needs one type.
    return Sample(std::clamp(
        std::lround(value), long(std::numeric_limits<Sample>::min()), long(std::numeric_limits<Sample>::max())));
}

} // namespace

screencast::player::TrackMix::TrackMix(const QStringList& paths)
{
    for (const QString& path : paths) {
        Track track;
        track.file = openTrack(path, track.frameCount);
        if (!track.file)
            continue;
        m_frameCount = std::max(m_frameCount, track.frameCount);
        m_tracks.push_back(std::move(track));
    }
}

void screencast::player::TrackMix::setVolume(int track, float volume)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Reads hold the same lock, so a new volume applies from the next read on.
    if (track >= 0 && track < int(m_tracks.size()))
        m_tracks[size_t(track)].volume = std::clamp(volume, 0.0f, 1.0f);
}

void screencast::player::TrackMix::seekFrame(qint64 frame)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = std::clamp<qint64>(frame, 0, m_frameCount);
}

qint64 screencast::player::TrackMix::frame() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_frame;
}

qint64 screencast::player::TrackMix::read(Sample* out, qint64 frames)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // At frame 900 of 1000, a request for 200 gives 100.
    frames = std::min(frames, m_frameCount - m_frame);
    if (frames <= 0)
        return 0;
    // Summed as floats and clipped once at the end, so loud tracks can pass the sample range in
    // between without wrapping.
    std::vector<float> mix(size_t(frames * Channels), 0.0f);
    m_trackBuffer.resize(mix.size());
    for (Track& track : m_tracks) {
        // A track of 950 frames read from 900 adds 50; the rest of its share stays zero.
        const qint64 available = std::clamp<qint64>(track.frameCount - m_frame, 0, frames);
        if (available == 0 || !track.file->seek(screencast::audio::WavFile::HeaderBytes + m_frame * BytesPerFrame))
            continue;
        const qint64 bytes = track.file->read(reinterpret_cast<char*>(m_trackBuffer.data()), available * BytesPerFrame);
        // A failed read returns -1 and counts as no samples: the track is silent for this piece,
        // and the others go on.
        const qint64 samples = std::max<qint64>(bytes, 0) / qint64(sizeof(Sample));
        for (qint64 i = 0; i < samples; ++i)
            mix[size_t(i)] += m_trackBuffer[size_t(i)] * track.volume;
    }
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = clipped(mix[i]);
    m_frame += frames;
    return frames;
}

std::vector<float> screencast::player::TrackPeaks(
    const QStringList& paths, int buckets, const std::function<bool()>& stop)
{
    TrackMix mix(paths);
    if (mix.isEmpty() || buckets <= 0 || mix.frameCount() == 0)
        return {};
    std::vector<float> peaks(size_t(buckets), 0.0f);
    std::vector<Sample> chunk(size_t(ChunkFrames * Channels));
    const double bucketsPerFrame = double(buckets) / double(mix.frameCount());
    qint64 frame = 0;
    while (const qint64 frames = mix.read(chunk.data(), ChunkFrames)) {
        // Asked once per chunk, so stopping waits for at most one more read.
        if (stop())
            return {};
        for (qint64 i = 0; i < frames * Channels; ++i) {
            // With 4 buckets over 8192 frames, frame 5000 gives 2.44 and falls in bucket 2. The
            // min keeps rounding at the last frames inside the vector.
            const size_t bucket = std::min(size_t((frame + i / Channels) * bucketsPerFrame), peaks.size() - 1);
            peaks[bucket] = std::max(peaks[bucket], std::abs(chunk[size_t(i)]) / 32768.0f);
        }
        frame += frames;
    }
    return peaks;
}
