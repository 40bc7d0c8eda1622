/*
 * Feeds an encoder one frame, then hands the sink its packets one by one until the encoder has
 * none ready, an error occurs or the sink refuses one.
 */
#include "output/EncoderDrain.h"

using screencast::EncodeResult;

EncodeResult screencast::EncodeAndDrain(AVCodecContext* encoder, const AVFrame* frame, const PacketSink& sink)
{
    EncodeResult result;
    const int sent = avcodec_send_frame(encoder, frame);
    // An encoder that was ended already has nothing more to give: that is no failure.
    const bool endedAgain = !frame && sent == AVERROR_EOF;
    // AVERROR(EAGAIN) counts as an error here, unlike below: no packet is received and frameTaken
    // stays false.
    if (sent < 0 && !endedAgain) {
        result.error = sent;
        return result;
    }
    result.frameTaken = true;
    for (;;) {
        // The sink takes ownership, so each round needs a new packet.
        AVPacketPtr packet(av_packet_alloc());
        if (!packet) {
            result.error = AVERROR(ENOMEM);
            return result;
        }
        const int received = avcodec_receive_packet(encoder, packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return result;
        if (received < 0) {
            result.error = received;
            return result;
        }
        if (!sink(std::move(packet))) {
            result.sinkStopped = true;
            return result;
        }
    }
}
