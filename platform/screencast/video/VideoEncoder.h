#pragma once

#include "core/FfmpegPtr.h"
#include "output/EncoderDrain.h"
#include "video/EncoderSettings.h"
#include "video/PacketTimings.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

namespace screencast {

class MediaFileWriter;

// One video stream of a file: encodes converted pictures and hands the
// packets, each with its duration, to the file. Timestamps count
// frame slots (1 / frame rate); a gap between two pictures means the first one
// stayed on screen. Used from one thread at a time.
class VideoEncoder {
public:
    // Null, with error filled, when the encoder cannot be opened with these settings.
    static std::unique_ptr<VideoEncoder> open(
        const EncoderSettings& settings, QSize size, int frameRate, bool globalHeader, QString* error);
    ~VideoEncoder();

    const AVCodecContext* context() const { return m_codec.get(); }
    AVRational timeBase() const { return m_codec->time_base; }
    void setOutput(MediaFileWriter* writer, int streamIndex);

    // A picture from the PictureConverter, its pts set. False when it could not be encoded.
    bool encode(AVFrame* picture);
    // The stream ends at endPts: what the encoder holds back is written.
    void finish(int64_t endPts);
    // Pictures handed to the encoder so far; any thread may ask.
    int64_t picturesEncoded() const { return m_picturesEncoded.load(); }
    // Where the pictures handed to the file end, in frame slots: pictures held
    // by the encoder, and the last one until the next shows how long it lasts,
    // come after. 0 before the first. Any thread may ask.
    int64_t writtenEndPts() const { return m_writtenEndPts.load(); }

private:
    VideoEncoder() = default;
    // Sends frame (null ends the stream) and takes the packets the encoder has ready into the timings.
    EncodeResult send(const AVFrame* frame);
    void writeReady();

    AVCodecContextPtr m_codec;
    PacketTimings m_timings;
    MediaFileWriter* m_writer = nullptr;
    int m_streamIndex = -1;
    int64_t m_keyIntervalPts = 0;
    int64_t m_lastKeyPts = -1;
    std::atomic<int64_t> m_picturesEncoded { 0 };
    std::atomic<int64_t> m_writtenEndPts { 0 };
};

} // namespace screencast
