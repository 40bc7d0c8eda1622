#pragma once

#include "engine/EngineTypes.h"
#include "engine/RecordEnums.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace screencast {

// The containers of OutputVideoFileType, one bit each.
constexpr int ContainerCount = OutputVideo_GIF + 1;
enum ContainerBits : unsigned {
    InMP4 = 1u << OutputVideo_MP4,
    InMOV = 1u << OutputVideo_MOV,
    InM4V = 1u << OutputVideo_M4V,
    InGIF = 1u << OutputVideo_GIF,
};

// The FFmpeg muxer that writes each container.
struct RecordingContainer {
    int fileType; // OutputVideoFileType
    const char* muxer;
};

inline constexpr RecordingContainer RecordingContainers[] = {
    { OutputVideo_MP4, "mp4" },
    { OutputVideo_MOV, "mov" },
    { OutputVideo_M4V, "ipod" },
    { OutputVideo_GIF, "gif" },
};

// The muxer of an OutputVideoFileType; null for a value that is none.
constexpr const char* ContainerMuxer(int fileType)
{
    for (const RecordingContainer& row : RecordingContainers) {
        if (row.fileType == fileType)
            return row.muxer;
    }
    return nullptr;
}

// A codec a screen recording can be written with.
struct RecordingCodec {
    enum class Stream { Picture, Sound };

    Stream stream;
    int codec; // RP_CodecType for pictures, AudioCodecType for sound
    const char* encoder; // FFmpeg encoder name
    unsigned containers; // ContainerBits of the containers that take it
    // What the encoder is fed at a lossy quality in 8 bits (the encoder settings
    // widen it for H.264 lossless and 10-bit HEVC); none for sound.
    AVPixelFormat pixelFormat;
    // Every picture is a whole image with its own palette and headers: nothing
    // is kept apart for the file's header, and the file takes no sound.
    bool gif;

    constexpr bool takenBy(int fileType) const
    {
        return fileType >= 0 && fileType < ContainerCount && (containers >> fileType & 1u) != 0;
    }
};

// The one list of what each container takes, in the order the program offers it.
// ProRes 422 and 4444 are two profiles of one encoder; M4V (the ipod muxer)
// takes H.264 and AAC only; PCM goes beside ProRes in MOV.
inline constexpr RecordingCodec RecordingCodecs[] = {
    { RecordingCodec::Stream::Picture, RP_H264, "libx264", InMP4 | InMOV | InM4V, AV_PIX_FMT_YUV420P, false },
    { RecordingCodec::Stream::Picture, RP_HEVC, "libx265", InMP4 | InMOV, AV_PIX_FMT_YUV420P, false },
    { RecordingCodec::Stream::Picture, RP_ProRes422, "prores_aw", InMOV, AV_PIX_FMT_YUV422P10LE, false },
    { RecordingCodec::Stream::Picture, RP_ProRes4444, "prores_aw", InMOV, AV_PIX_FMT_YUV444P10LE, false },
    { RecordingCodec::Stream::Picture, RP_GIFCodec, "gif", InGIF, AV_PIX_FMT_PAL8, true },
    { RecordingCodec::Stream::Sound, AudioCodec_AAC, "aac", InMP4 | InMOV | InM4V, AV_PIX_FMT_NONE, false },
    { RecordingCodec::Stream::Sound, AudioCodec_PCM16, "pcm_s16le", InMOV, AV_PIX_FMT_NONE, false },
    { RecordingCodec::Stream::Sound, AudioCodec_PCM24, "pcm_s24le", InMOV, AV_PIX_FMT_NONE, false },
};

// The row of a codec, or null for one the table does not have.
constexpr const RecordingCodec* FindRecordingCodec(RecordingCodec::Stream stream, int codec)
{
    for (const RecordingCodec& row : RecordingCodecs) {
        if (row.stream == stream && row.codec == codec)
            return &row;
    }
    return nullptr;
}

// Whether this FFmpeg build has the codec's encoder.
bool HasEncoder(const RecordingCodec& codec);

// The sound codec of a recording in that container: the one asked for when the
// container takes it and its encoder is here, else the container's first such,
// else AAC.
const RecordingCodec& ChooseSoundCodec(int fileType, int requested);

} // namespace screencast
