#pragma once

#include "core/FfmpegPtr.h"

#include <QString>

#include <array>

namespace screencast::player {

// How a format's encoder turns an RP_CodecQuality into its own setting.
enum class AudioQualityControl {
    Lossless, // the quality is ignored: every level keeps every sample
    BitRate, // levels are kbit/s for the whole stereo stream
    VbrScale, // levels are the encoder's variable bit rate scale
};

// One OutputAudioFileType: the muxer, the encoder and what each quality means to it.
struct AudioTargetFormat {
    int fileType; // OutputAudioFileType
    const char* muxer;
    const char* encoder;
    AudioQualityControl control;
    // RP_Quality_Lowest to RP_Quality_Lossless; unused for Lossless.
    std::array<int, 6> levels;
};

// The format of an OutputAudioFileType; null for a number that names none.
const AudioTargetFormat* FindAudioTargetFormat(int fileType);

// The format's encoder, opened for the engine's 48 kHz stereo at the quality
// (an RP_CodecQuality); null, with error filled, when it does not open.
AVCodecContextPtr OpenAudioTargetEncoder(const AudioTargetFormat& format, int quality, QString* error);

// What the quality means for the format, for the log ("192 kbit/s").
QString DescribeAudioQuality(const AudioTargetFormat& format, int quality);

} // namespace screencast::player
