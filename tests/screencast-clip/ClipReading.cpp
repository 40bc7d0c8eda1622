/*
 * Opens a media file with FFmpeg and reduces it to values a test can compare: picture numbers,
 * time spans, samples and packet bytes. The full read opens one decoder per chosen stream, feeds
 * it packet by packet and empties it after each, turning pictures into numbers and sound into a
 * line of samples. The packet functions at the end open the file anew and decode nothing. Errors
 * go through one process-wide counter and FFmpeg's global log callback, so two full reads must not
 * overlap.
 */
#include "ClipReading.h"

#include "ClipFixture.h"
#include "core/FfmpegPtr.h"
#include "support/RecordedPictures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>

using screencast::AVCodecContextPtr;
using screencast::AVFramePtr;
using screencast::AVInputPtr;
using screencast::AVPacketPtr;

namespace {

// Atomic because FFmpeg may log from its decoders' own threads.
std::atomic<int> loggedErrors { 0 };

// FFmpeg's levels fall as messages get graver, so the comparison takes in fatal and panic messages
// as well as errors. The message is passed on, so it still reaches the log as usual.
void countErrors(void* context, int level, const char* format, va_list arguments)
{
    if (level <= AV_LOG_ERROR)
        ++loggedErrors;
    av_log_default_callback(context, level, format, arguments);
}

// Returns null when the file cannot be opened or its streams cannot be probed. The raw pointer
// gets its owner only after a successful open, since avformat_open_input frees the context itself
// when it fails.
AVInputPtr openInput(const QString& path)
{
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return nullptr;
    AVInputPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return nullptr;
    return input;
}

AVCodecContextPtr openDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    // The unit of the packet times. takeFrames reads it back from the decoder to turn a sound
    // frame's timestamp into seconds.
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

// Decoded pictures come in different pixel formats, and a GIF's is RGB without a luma plane, so
// each is converted to 8-bit grey first. Width and height stay the same and point sampling blends
// nothing, so the blocks keep their edges and places.
int numberOf(const AVFrame* picture)
{
    AVFramePtr grey(av_frame_alloc());
    grey->format = AV_PIX_FMT_GRAY8;
    grey->width = picture->width;
    grey->height = picture->height;
    av_frame_get_buffer(grey.get(), 0);
    screencast::SwsContextPtr scaler(sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format),
        picture->width, picture->height, AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr));
    sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, grey->data, grey->linesize);
    return clipfixture::pictureNumber(grey->data[0], grey->linesize[0]);
}

// Places the frame's first channel where its time says: a file may give two
// frames one time, and the later one counts.
void keepFirstChannel(const AVFrame* frame, double frameS, clipreading::Reading& reading)
{
    if (reading.sound.empty())
        reading.soundStartS = frameS;
    // Index of the frame's first sample, counted from the first frame's time. With a start of 0, a
    // frame at 0.5 s belongs at 24000: if 24100 samples are there the last 100 are dropped, if
    // 23000 are there 1000 zeros fill the gap. A frame before the start is clamped to 0.
    const auto at = size_t(std::max(0L, std::lround((frameS - reading.soundStartS) * clipfixture::SampleRate)));
    reading.sound.resize(at, 0.0f);
    const int channels = frame->ch_layout.nb_channels;
    for (int i = 0; i < frame->nb_samples; ++i) {
        switch (frame->format) {
        case AV_SAMPLE_FMT_FLTP:
            reading.sound.push_back(reinterpret_cast<const float*>(frame->data[0])[i]);
            break;
        case AV_SAMPLE_FMT_S16:
            // Interleaved samples: with two channels the first one sits at 0, 2, 4 and so on. The
            // planar float format above has it alone in plane 0.
            reading.sound.push_back(float(reinterpret_cast<const int16_t*>(frame->data[0])[i * channels]) / INT16_MAX);
            break;
        default:
            // Another format counts as silence: the length stays right, but loudFrom finds no beep
            // in it.
            reading.sound.push_back(0.0f);
            break;
        }
    }
}

// Decodes what the decoder has ready; the showing times must grow.
void takeFrames(AVCodecContext* decoder, AVFrame* frame, clipreading::Reading& reading, int64_t& lastPts)
{
    // One packet may give no frame or several. The loop ends on a negative result, which is also
    // how the decoder says that it wants more input or is drained.
    while (avcodec_receive_frame(decoder, frame) >= 0) {
        if (frame->decode_error_flags)
            ++reading.errors;
        if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
            // Two pictures with the same time fail too, not just a step back.
            if (lastPts != AV_NOPTS_VALUE && frame->best_effort_timestamp <= lastPts)
                reading.timesGrow = false;
            lastPts = frame->best_effort_timestamp;
            reading.numbers.push_back(numberOf(frame));
        } else {
            reading.soundSamples += frame->nb_samples;
            keepFirstChannel(frame, double(frame->best_effort_timestamp) * av_q2d(decoder->pkt_timebase), reading);
        }
        av_frame_unref(frame);
    }
}

} // namespace

clipreading::Reading clipreading::read(const QString& path)
{
    Reading reading;
    loggedErrors = 0;
    av_log_set_callback(countErrors);
    AVInputPtr input = openInput(path);
    const int pictureIndex = input ? av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    // Without a picture stream the reading keeps its defaults, with opened false. The log callback
    // is global, so this early way out has to restore it as well.
    if (pictureIndex < 0) {
        av_log_set_callback(av_log_default_callback);
        return reading;
    }
    reading.opened = true;
    const int soundIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    std::map<int, AVCodecContextPtr> decoders;
    std::map<int, int64_t> lastDts;
    std::map<int, int64_t> lastPts;
    for (const int index : { pictureIndex, soundIndex }) {
        if (index < 0)
            continue;
        decoders[index] = openDecoder(input->streams[index]);
        lastDts[index] = AV_NOPTS_VALUE;
        lastPts[index] = AV_NOPTS_VALUE;
    }
    const AVStream* picture = input->streams[pictureIndex];
    reading.pictureCodec = QString::fromLatin1(avcodec_get_name(picture->codecpar->codec_id));
    if (soundIndex >= 0) {
        const AVStream* sound = input->streams[soundIndex];
        reading.soundCodec = QString::fromLatin1(avcodec_get_name(sound->codecpar->codec_id));
        reading.soundSeconds = double(sound->duration) * av_q2d(sound->time_base);
    }

    // Starting at the far ends lets the first packet set both. Packets come in decoding order, so
    // the first need not be the earliest shown, nor the last the latest.
    int64_t firstPts = std::numeric_limits<int64_t>::max();
    int64_t lastEnd = std::numeric_limits<int64_t>::min();
    AVPacketPtr packet(av_packet_alloc());
    AVFramePtr frame(av_frame_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        if (decoders.count(index)) {
            if (lastDts[index] != AV_NOPTS_VALUE && packet->dts <= lastDts[index])
                reading.timesGrow = false;
            lastDts[index] = packet->dts;
            if (index == pictureIndex) {
                firstPts = std::min(firstPts, packet->pts);
                // The packet's own duration counts, so a last picture held on a still screen is
                // measured in full: one at 2.967 s that lasts 1.033 s ends at 4.0 s.
                lastEnd = std::max(lastEnd, packet->pts + packet->duration);
            }
            avcodec_send_packet(decoders[index].get(), packet.get());
            // Taking the frames out after each packet keeps the decoder from refusing the next one
            // because its output is full.
            takeFrames(decoders[index].get(), frame.get(), reading, lastPts[index]);
        }
        av_packet_unref(packet.get());
    }
    for (auto& [index, decoder] : decoders) {
        // A null packet tells the decoder that the stream has ended, so it hands out the frames it
        // still holds back. Without it the last pictures could be missing from the numbers.
        avcodec_send_packet(decoder.get(), nullptr);
        takeFrames(decoder.get(), frame.get(), reading, lastPts[index]);
    }
    reading.pictureStartS = double(firstPts) * av_q2d(picture->time_base);
    reading.pictureSeconds = double(lastEnd - firstPts) * av_q2d(picture->time_base);
    // One fault may be both flagged on its frame and logged, so the sum tells whether there were
    // errors rather than how many.
    reading.errors += loggedErrors;
    av_log_set_callback(av_log_default_callback);
    return reading;
}

// The search starts at the first sample not before fromS and compares with half of BeepLevel, that
// is 0.25. With a sound start of 0, fromS 0.1 begins at about sample 4800. The result is on the
// file's clock, not relative to fromS.
double clipreading::loudFrom(const Reading& reading, double fromS)
{
    const double firstSample = std::max(0.0, (fromS - reading.soundStartS) * clipfixture::SampleRate);
    for (size_t i = size_t(std::ceil(firstSample)); i < reading.sound.size(); ++i) {
        if (std::abs(reading.sound[i]) >= clipfixture::BeepLevel / 2)
            return reading.soundStartS + double(i) / clipfixture::SampleRate;
    }
    return -1.0;
}

int clipreading::numberShownAt(const QString& path, double atS)
{
    // A null picture stays null through the conversion, so one check after it is enough. Rows of a
    // QImage may be padded, which is why bytesPerLine is passed and not the width.
    const QImage picture = pictureAt(path, atS).convertToFormat(QImage::Format_Grayscale8);
    return picture.isNull() ? -1 : clipfixture::pictureNumber(picture.constBits(), picture.bytesPerLine());
}

std::vector<QByteArray> clipreading::picturePackets(const QString& path, double fromS, double untilS)
{
    std::vector<QByteArray> packets;
    AVInputPtr input = openInput(path);
    const int index = input ? av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    if (index < 0)
        return packets;
    const AVRational timeBase = input->streams[index]->time_base;
    AVPacketPtr packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const double atS = double(packet->pts) * av_q2d(timeBase);
        // The range is half open, so a packet exactly at untilS belongs to the next range. The
        // bytes are copied, as the packet's buffer is given back right after. The packets keep the
        // file's decoding order.
        if (packet->stream_index == index && atS >= fromS && atS < untilS)
            packets.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
        av_packet_unref(packet.get());
    }
    return packets;
}

std::vector<double> clipreading::keyPictureTimes(const QString& path)
{
    std::vector<double> times;
    AVInputPtr input = openInput(path);
    const int index = input ? av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    if (index < 0)
        return times;
    AVPacketPtr packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        // Uses the stored times as they are, without taking off a start offset, so they can be
        // passed straight on as cut positions.
        if (packet->stream_index == index && (packet->flags & AV_PKT_FLAG_KEY))
            times.push_back(double(packet->pts) * av_q2d(input->streams[index]->time_base));
        av_packet_unref(packet.get());
    }
    return times;
}
