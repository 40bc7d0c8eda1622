#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// Looks at recorded files: where a tone is and what pitch it has, which codec
// the sound has, and when the picture turns bright.
namespace mediaanalysis {

// One channel of sound at a sample rate.
struct Sound {
    std::vector<float> samples; // -1.0 to 1.0
    int sampleRate = 0;
    double startSeconds = 0.0; // where the first sample lies in the file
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
// The runs of loud 10 ms windows within the stretch: where a tone really
// played, without the silence a starved player leaves between.
std::vector<Stretch> loudRuns(const Sound& sound, const Stretch& within, double threshold = 0.1);
double totalSeconds(const std::vector<Stretch>& runs);
// The first sample at or above the level, in seconds from the sound's start; negative when none is.
double onsetSeconds(const Sound& sound, double level = 0.2);

// The pitch of the stretch, from the zero crossings of its loud runs.
double frequencyHz(const Sound& sound, const Stretch& stretch);
// The amplitude (0 to 1) of one frequency within the stretch.
double toneLevel(const Sound& sound, const Stretch& stretch, double frequencyHz);

// The codec of the file's sound stream ("" without one) and the stream's length in seconds.
QString soundCodec(const QString& path);
double soundStreamSeconds(const QString& path);
double pictureStreamSeconds(const QString& path);

// When the picture first turns bright (mean luma above half), in seconds of the
// file; negative when it never does.
double firstBrightPictureSeconds(const QString& path);

// Every picture of the file in grey, with its time in seconds, in the order shown.
struct TimedPicture {
    double seconds = 0.0;
    QImage grey;
};
std::vector<TimedPicture> greyPictures(const QString& path);

// The middle one of the values (the upper of the two middle ones), 0 for none: a figure that a few
// pictures grabbed or painted late do not move.
double median(std::vector<double> values);

} // namespace mediaanalysis
