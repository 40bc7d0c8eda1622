#pragma once

#include "core/FfmpegPtr.h"

#include <QString>

#include <functional>
#include <memory>

namespace screencast::player {

// Decodes one stream of a clip's source. A packet that does not decode is
// logged once and left out: a damaged picture must not end the export.
class ClipDecoder {
public:
    // Receives each decoded frame, in the order shown; false stops the decoding.
    using Take = std::function<bool(AVFrame* frame)>;

    // Null, with error filled, when this FFmpeg cannot decode the stream.
    // threadCount 0 leaves the decoder as many threads as it likes, one or more a core.
    static std::unique_ptr<ClipDecoder> open(const AVStream* stream, int threadCount, QString* error);

    const AVCodecContext* context() const { return m_codec.get(); }
    // Decodes the packet, or with null what the decoder still holds. False when take refused a frame.
    bool decode(const AVPacket* packet, const Take& take);
    // Forgets what the decoder holds, also after the end was decoded: for reading on after a seek.
    void flush();

private:
    ClipDecoder() = default;

    AVCodecContextPtr m_codec;
    AVFramePtr m_frame;
    bool m_errorLogged = false;
};

} // namespace screencast::player
