#pragma once

#include "core/FfmpegPtr.h"
#include "output/OptionList.h"

#include <QString>

#include <map>
#include <memory>

namespace screencast {
class MediaFileWriter;
}

namespace screencast::player {

// How a clip's pictures are encoded.
struct ClipEncoderSettings {
    const char* encoder = nullptr; // FFmpeg encoder name
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    int width = 0;
    int height = 0;
    AVRational timeBase { 0, 1 };
    AVRational frameRate { 0, 1 };
    AVRational sampleAspectRatio { 0, 1 };
    int profile = FF_PROFILE_UNKNOWN;
    int level = FF_LEVEL_UNKNOWN;
    int gopSize = -1; // -1 leaves the encoder's default
    int threadCount = 0; // 0 is one or more a core, as the encoder likes
    unsigned codecTag = 0; // 0 leaves the muxer's choice
    // The codec's headers go into the file's header, not beside the pictures.
    bool globalHeader = true;
    OptionList options; // private options of the encoder
    // How the pictures' colours are to be read.
    AVColorRange colorRange = AVCOL_RANGE_UNSPECIFIED;
    AVColorPrimaries colorPrimaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic colorTransfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
};

// Encodes the pictures of a clip and writes their packets, each with its
// length, into a stream of the clip's file. Pictures of another size or
// format than the encoder's are converted; a picture one pixel wider or
// higher than the encoder takes loses its last column or row. The encoder
// reorders no pictures: a packet's decoding time is its showing time.
class ClipPictureEncoder {
public:
    // Null, with error filled, when the encoder does not open with these settings.
    static std::unique_ptr<ClipPictureEncoder> open(const ClipEncoderSettings& settings, QString* error);
    ~ClipPictureEncoder();

    const AVCodecContext* context() const { return m_codec.get(); }
    // Packets go into the stream. With a lengthSize, for pictures followed by
    // copied ones: as units after their lengths, as an MP4 track whose header
    // holds the parameter sets keeps them, and the last packet ends the coded
    // sequence, so that the copied key picture after it begins one of its own.
    void setOutput(MediaFileWriter* writer, int streamIndex, int lengthSize = 0);

    // pts and duration in the encoder's time base. False when the picture cannot be encoded.
    bool encode(const AVFrame* picture, int64_t pts, int64_t duration);
    // Writes what the encoder holds back. False when that fails.
    bool finish();

private:
    ClipPictureEncoder() = default;
    const AVFrame* converted(const AVFrame* picture);
    // Sends picture (null ends the stream) and writes the packets the encoder has ready.
    bool send(const AVFrame* picture);
    // Writes a packet, or keeps it back when the last one must end the coded sequence.
    bool take(AVPacketPtr packet);
    bool write(AVPacketPtr packet, bool endsSequence);

    AVCodecContextPtr m_codec;
    SwsContextPtr m_scaler;
    AVFramePtr m_picture; // what the encoder is handed
    std::map<int64_t, int64_t> m_durations; // by pts, until the packet comes
    MediaFileWriter* m_writer = nullptr;
    int m_streamIndex = -1;
    int m_lengthSize = 0;
    AVPacketPtr m_lastPacket; // with a lengthSize: waits to be known the last
};

} // namespace screencast::player
