#pragma once

// Recordings to cut, written by the engine's own encoder and file writer, so
// they are made as the engine makes its recordings: fragmented, a key picture
// every 2 s, each packet with its length. Each picture shows its number as a
// row of black and white blocks (ClipReading reads it back), and a beep starts
// each second.

#include <QSize>
#include <QString>

namespace clipfixture {

constexpr int FrameRate = 30;
constexpr int SampleRate = 48000;
constexpr double BeepS = 0.1;
constexpr double BeepLevel = 0.5;

struct Recording {
    int fileType = 0; // OutputVideoFileType
    int codec = 0; // RP_CodecType
    int soundCodec = 0; // AudioCodecType
    QSize size { 320, 240 };
    int seconds = 4;
    // The last seconds bring no new picture, as when the screen stays still:
    // the picture before them lasts until the end.
    int stillSeconds = 0;
};

// False when it cannot be written; the reason goes to the test log.
bool write(const QString& path, const Recording& recording);

// The number a picture shows, from its luma plane; -1 when the blocks are unreadable.
int pictureNumber(const uint8_t* luma, int stride);

// The number drawn into a picture, one block per bit, lowest first.
constexpr int BlockPx = 16;
constexpr int Bits = 10;

} // namespace clipfixture
