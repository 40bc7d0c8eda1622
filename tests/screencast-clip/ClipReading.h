#pragma once

// Reads back what a clip export wrote (and the recordings it cut): every
// packet and every decoded picture and sound.

#include <QByteArray>
#include <QString>

#include <vector>

namespace clipreading {

struct Reading {
    bool opened = false;
    QString pictureCodec;
    QString soundCodec; // empty without sound
    // The numbers the pictures show (ClipFixture), in the order shown; -1 for an unreadable one.
    std::vector<int> numbers;
    // Where the first picture starts, and from there to the last one's end.
    double pictureStartS = 0.0;
    double pictureSeconds = 0.0;
    // The sound stream's length as the file tells it, and the samples it decodes to.
    double soundSeconds = 0.0;
    long long soundSamples = 0;
    // The decoded sound's first channel, -1 to 1, each frame where its time
    // puts it, and where the first sample lies.
    std::vector<float> sound;
    double soundStartS = 0.0;
    // Errors FFmpeg reported while reading and decoding: a join that does not decode shows here.
    int errors = 0;
    // Decoding times grow packet by packet in each stream, showing times picture by picture.
    bool timesGrow = true;
};

Reading read(const QString& path);

// Where the first sound sample at least half the beeps' level lies, from fromS
// on; negative when there is none.
double loudFrom(const Reading& reading, double fromS);

// The number the picture shown at atS in the file shows; -1 when there is none.
int numberShownAt(const QString& path, double atS);

// Seconds from the start of the file to each key picture of its picture stream.
std::vector<double> keyPictureTimes(const QString& path);

// The picture packets whose showing time lies in [fromS, untilS), as stored.
std::vector<QByteArray> picturePackets(const QString& path, double fromS, double untilS);

} // namespace clipreading
