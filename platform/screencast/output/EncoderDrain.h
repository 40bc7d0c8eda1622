#pragma once

#include "core/FfmpegPtr.h"

#include <functional>

namespace screencast {

// Takes one packet an encoder gave, in the encoder's order, and owns it from then on.
// False when it could not be used (a write failed): the packets after it stay in the encoder.
using PacketSink = std::function<bool(AVPacketPtr packet)>;

// What became of a frame handed to an encoder.
struct EncodeResult {
    // The encoder took the frame, or the end of the stream (also a second time).
    bool frameTaken = false;
    // FFmpeg's error of sending the frame or receiving a packet; 0 without one.
    int error = 0;
    // The sink refused a packet.
    bool sinkStopped = false;

    bool succeeded() const { return frameTaken && error == 0 && !sinkStopped; }
};

// Sends frame to encoder, null ending the stream, and hands sink every packet the
// encoder has ready then. The encoder asking for more input, or having given its
// last packet, ends the call as it should.
EncodeResult EncodeAndDrain(AVCodecContext* encoder, const AVFrame* frame, const PacketSink& sink);

} // namespace screencast
