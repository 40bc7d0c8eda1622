#pragma once

// The engine's own track files, written as a sound-only recording leaves them,
// for tests of what reads them. Needs platform/screencast on the include path.

#include "audio/AudioFormat.h"
#include "audio/WavFile.h"

#include <QString>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace enginetracks {

using screencast::audio::Sample;
using SampleAt = std::function<Sample(int64_t frame)>;

// One track, both channels alike; fails the running test when it cannot be written.
inline void writeTrack(const QString& path, double durationS, const SampleAt& sampleAt)
{
    const auto frames = int64_t(std::llround(durationS * screencast::audio::SampleRate));
    std::vector<Sample> samples;
    samples.reserve(size_t(frames) * screencast::audio::Channels);
    for (int64_t frame = 0; frame < frames; ++frame) {
        const Sample sample = sampleAt(frame);
        samples.insert(samples.end(), { sample, sample });
    }
    const std::unique_ptr<screencast::audio::WavWriter> writer = screencast::audio::WavWriter::create(path);
    QVERIFY(writer);
    QVERIFY(writer->write(samples.data(), frames));
    QVERIFY(writer->finish());
}

// A sine of the frequency; amplitude 0 to 1 of full scale.
inline SampleAt tone(double frequencyHz, double amplitude)
{
    return [frequencyHz, amplitude](int64_t frame) {
        return Sample(std::lround(
            amplitude * 32767.0 * std::sin(2.0 * M_PI * frequencyHz * double(frame) / screencast::audio::SampleRate)));
    };
}

} // namespace enginetracks
