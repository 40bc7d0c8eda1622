#pragma once

#include "output/OptionList.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <QSize>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace screencast {

// How one recording is encoded and stored, chosen from the program's container,
// codec and quality (1 smallest files ... 6 lossless).
struct EncoderSettings {
    const char* encoder = nullptr; // FFmpeg encoder name
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    OptionList encoderOptions; // private options of the encoder
    int threadCount = -1; // -1 leaves the encoder's default
    unsigned codecTag = 0; // 0 leaves the muxer's choice
    const char* muxer = nullptr; // FFmpeg muxer name
    OptionList muxerOptions;
    // The codec's headers go once into the file's header (MP4, MOV, M4V) rather
    // than with the pictures (GIF, single pictures).
    bool globalHeader = false;
    // The encoder takes even widths only, whatever its pixel format.
    bool evenWidth = false;
    // GIF only: the per-frame palette's size and its dithering.
    int paletteColours = 256;
    const char* dither = "none";
};

// Null when the container cannot take the codec or the quality is out of 1..6.
std::optional<EncoderSettings> ChooseEncoderSettings(int fileType, int codec, int quality, bool hevc10Bit);

// The picture size an encoder takes: chroma-subsampled formats, and some
// encoders, need even sides. The odd last column or row is dropped, so nothing shifts.
QSize EncodableSize(QSize captured, const EncoderSettings& settings);

// The frame rate recorded for the one asked in a file of that OutputVideoFileType:
// at most the highest that type takes; nothing for a rate of 0 or less.
std::optional<int> RecordedFrameRate(int asked, int fileType);

} // namespace screencast
