/*
 * Decodes a file's sound with FFmpeg into one channel of floats, then measures where it is loud
 * and at what pitch. readFirstChannel() hands each decoded frame to appendFirstChannel();
 * loudStretch() works on the resulting samples, and its stretch bounds the part that frequencyHz()
 * counts. A silent or unreadable file ends in zeros: an empty stretch, then 0 Hz.
 */
#include "SoundAnalysis.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <memory>

namespace {

// FFmpeg's closing calls take the address of the pointer and null it; here that is the parameter's
// own copy.
struct InputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Appends the first channel of a decoded frame, whatever its sample format.
void appendFirstChannel(const AVFrame* frame, std::vector<float>& out)
{
    const auto format = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    // A planar frame keeps each channel in its own plane, so data[0] is the first channel alone.
    // In interleaved stereo, sample 3 of that channel lies at index 6.
    const int stride = planar ? 1 : frame->ch_layout.nb_channels;
    for (int i = 0; i < frame->nb_samples; ++i) {
        const int at = i * stride;
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16:
            out.push_back(reinterpret_cast<const int16_t*>(frame->data[0])[at] / 32768.0f);
            break;
        case AV_SAMPLE_FMT_S32:
            out.push_back(float(reinterpret_cast<const int32_t*>(frame->data[0])[at] / 2147483648.0));
            break;
        case AV_SAMPLE_FMT_FLT:
            out.push_back(reinterpret_cast<const float*>(frame->data[0])[at]);
            break;
        // Formats other than these three, packed or planar, add no samples.
        default:
            return;
        }
    }
}

} // namespace

soundanalysis::Sound soundanalysis::readFirstChannel(const QString& path)
{
    Sound sound;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return sound;
    std::unique_ptr<AVFormatContext, InputDeleter> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return sound;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0)
        return sound;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return sound;
    sound.sampleRate = decoder->sample_rate;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0)
            appendFirstChannel(frame.get(), sound.samples);
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) == 0)
            drain();
        av_packet_unref(packet.get());
    }
    // A null packet tells the decoder that the input has ended, so that it gives up the frames it
    // still holds back; without it the end of the sound could be lost.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return sound;
}

soundanalysis::Stretch soundanalysis::loudStretch(const Sound& sound, double threshold)
{
    Stretch stretch;
    // 480 samples at 48000 Hz. A sample rate of 0 gives a window of 0, which the loop condition
    // catches; the loop would otherwise never advance.
    const size_t window = size_t(sound.sampleRate / 100);
    bool found = false;
    for (size_t begin = 0; window && begin + window <= sound.samples.size(); begin += window) {
        double energy = 0.0;
        for (size_t i = begin; i < begin + window; ++i)
            energy += double(sound.samples[i]) * sound.samples[i];
        // Root mean square, not peak: a sine of amplitude 0.5 measures about 0.35, well above the
        // default threshold of 0.1.
        if (std::sqrt(energy / window) < threshold)
            continue;
        if (!found)
            stretch.beginSeconds = double(begin) / sound.sampleRate;
        // Moves on with each loud window, so silence between two loud parts counts as inside the
        // stretch.
        stretch.endSeconds = double(begin + window) / sound.sampleRate;
        found = true;
    }
    return stretch;
}

double soundanalysis::frequencyHz(const Sound& sound, const Stretch& stretch)
{
    const size_t begin = size_t(stretch.beginSeconds * sound.sampleRate);
    const size_t end = std::min(sound.samples.size(), size_t(stretch.endSeconds * sound.sampleRate));
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        // Only upward crossings count, one per cycle: 440 of them in 1.0 s make 440 Hz.
        if (sound.samples[i - 1] < 0.0f && sound.samples[i] >= 0.0f)
            ++crossings;
    }
    return end > begin ? crossings / (double(end - begin) / sound.sampleRate) : 0.0;
}
