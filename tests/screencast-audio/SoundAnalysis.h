#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Looks at recorded sound: where a tone is and what pitch it has.
namespace soundanalysis {

// One channel of sound at a sample rate.
struct Sound {
    std::vector<float> samples; // -1.0 to 1.0
    int sampleRate = 0;
    double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0.0; }
};

// The first channel of any file FFmpeg reads (a WAV track, a video's sound track);
// empty when it has no sound.
Sound readFirstChannel(const QString& path);

// The loud stretch: from the first to the last 10 ms window louder than the threshold.
struct Stretch {
    double beginSeconds = 0.0;
    double endSeconds = 0.0;
    double seconds() const { return endSeconds - beginSeconds; }
    bool isEmpty() const { return endSeconds <= beginSeconds; }
};
Stretch loudStretch(const Sound& sound, double threshold = 0.1);

// The pitch of the stretch, from its zero crossings.
double frequencyHz(const Sound& sound, const Stretch& stretch);

} // namespace soundanalysis
