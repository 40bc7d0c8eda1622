/*
 * Decodes a media file with the FFmpeg libraries and measures what was recorded in it.
 * readFirstChannel turns the sound into plain float samples, and the loudness, onset, frequency
 * and tone functions work on those without going back to the file. Pictures go one by one through
 * lookAtPictures to a callback that may stop the decoding early. A file that can't be opened or
 * lacks the wanted stream gives an empty or zero result, or -1 for a moment not found, and no
 * error.
 */
#include "MediaAnalysis.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// FFmpeg's free functions take the address of the pointer so that they can null it. The deleters
// pass the address of their own parameter, which is enough because unique_ptr gives up its pointer
// anyway.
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

std::unique_ptr<AVFormatContext, InputDeleter> openMedia(const QString& path)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return nullptr;
    // Takes ownership only after a successful open, since FFmpeg frees the context itself when
    // opening fails. From here on each return closes the file.
    std::unique_ptr<AVFormatContext, InputDeleter> input(opened);
    // Reads some packets ahead to fill in stream details that the header may lack.
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return nullptr;
    return input;
}

// Appends the first channel of a decoded frame, whatever its sample format.
void appendFirstChannel(const AVFrame* frame, std::vector<float>& out)
{
    const auto format = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    // Planar data keeps the first channel alone in data[0]; packed data interleaves the channels.
    // In packed stereo, sample 3 of the first channel is therefore at index 6.
    const int stride = planar ? 1 : frame->ch_layout.nb_channels;
    for (int i = 0; i < frame->nb_samples; ++i) {
        const int at = i * stride;
        // Maps the planar formats to their packed twins, so one case serves both layouts; the
        // stride already covers the difference.
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16:
            // Scales the integer range to -1 up to just below 1: -16384 becomes -0.5.
            out.push_back(reinterpret_cast<const int16_t*>(frame->data[0])[at] / 32768.0f);
            break;
        case AV_SAMPLE_FMT_S32:
            out.push_back(float(reinterpret_cast<const int32_t*>(frame->data[0])[at] / 2147483648.0));
            break;
        case AV_SAMPLE_FMT_FLT:
            out.push_back(reinterpret_cast<const float*>(frame->data[0])[at]);
            break;
        default:
            return;
        }
    }
}

} // namespace

mediaanalysis::Sound mediaanalysis::readFirstChannel(const QString& path)
{
    Sound sound;
    const auto input = openMedia(path);
    if (!input)
        return sound;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0)
        return sound;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
    // Must come before the decoder is opened, which needs the stream's rate, channels and codec
    // setup data.
    avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return sound;
    sound.sampleRate = decoder->sample_rate;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    const AVRational timeBase = input->streams[stream]->time_base;
    // One packet may yield several frames or none yet, so frames are taken until the decoder has
    // no more to give.
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            // Only the first frame that gives samples sets the start, as samples is empty just
            // until then. A timestamp of 1024 in units of 1/48000 is about 0.021 seconds.
            if (sound.samples.empty() && frame->best_effort_timestamp != AV_NOPTS_VALUE)
                sound.startSeconds = frame->best_effort_timestamp * av_q2d(timeBase);
            appendFirstChannel(frame.get(), sound.samples);
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) == 0)
            drain();
        // Releases the packet's data before the next read reuses it, also for packets of other
        // streams.
        av_packet_unref(packet.get());
    }
    // An empty packet tells the decoder that the input has ended, so that it hands out the frames
    // it still holds. Without it the end of the sound would be lost.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return sound;
}

// Spans from the start of the first loud run to the end of the last, quiet gaps included: runs
// from 1 to 2 and from 4 to 5 seconds give 1 to 5.
mediaanalysis::Stretch mediaanalysis::loudStretch(const Sound& sound, double threshold)
{
    const std::vector<Stretch> runs = loudRuns(sound, Stretch { 0.0, sound.seconds() }, threshold);
    return runs.empty() ? Stretch() : Stretch { runs.front().beginSeconds, runs.back().endSeconds };
}

// Cuts the stretch into windows and joins neighbouring loud ones into runs. Times count from the
// first sample; startSeconds is not added.
std::vector<mediaanalysis::Stretch> mediaanalysis::loudRuns(const Sound& sound, const Stretch& within, double threshold)
{
    std::vector<Stretch> runs;
    // Ten milliseconds, 480 samples at 48000 Hz. An empty Sound has no usable rate and gives 0,
    // which the loop condition catches before it could step by nothing.
    const size_t window = size_t(sound.sampleRate / 100);
    const size_t first = size_t(within.beginSeconds * sound.sampleRate);
    const size_t end = std::min(sound.samples.size(), size_t(within.endSeconds * sound.sampleRate));
    bool inRun = false;
    for (size_t begin = first; window && begin + window <= end; begin += window) {
        double energy = 0.0;
        for (size_t i = begin; i < begin + window; ++i)
            energy += double(sound.samples[i]) * sound.samples[i];
        // Root mean square, so the threshold is below the peak: a full-scale sine reaches about
        // 0.707.
        const bool loud = std::sqrt(energy / window) >= threshold;
        if (loud && !inRun)
            runs.push_back(Stretch { double(begin) / sound.sampleRate, 0.0 });
        // Moves the end of the open run with each loud window. If windows 1, 2 and 4 are loud, the
        // runs are 0 to 0.02 and 0.03 to 0.04 seconds.
        if (loud)
            runs.back().endSeconds = double(begin + window) / sound.sampleRate;
        inRun = loud;
    }
    return runs;
}

// Leaves out the gaps between runs: 1 to 2 and 4 to 5 seconds add up to 2, where loudStretch spans
// 4.
double mediaanalysis::totalSeconds(const std::vector<Stretch>& runs)
{
    double seconds = 0.0;
    for (const Stretch& run : runs)
        seconds += run.seconds();
    return seconds;
}

// A single sample at the level is enough here, unlike the windows of loudRuns, so the result is
// exact to one sample. -1 means that the level isn't reached.
double mediaanalysis::onsetSeconds(const Sound& sound, double level)
{
    const auto loud = std::find_if(
        sound.samples.begin(), sound.samples.end(), [level](float sample) { return std::abs(sample) >= level; });
    return loud == sound.samples.end() ? -1.0 : double(loud - sound.samples.begin()) / sound.sampleRate;
}

// Counts upward zero crossings in each loud run and divides the periods between them by the time
// they took. Runs are measured separately, so the silence between them doesn't lower the result.
double mediaanalysis::frequencyHz(const Sound& sound, const Stretch& stretch)
{
    // Lossy codecs blur a tone's abrupt edges into noise around zero: look inside them.
    const size_t edge = size_t(sound.sampleRate / 50);
    int periods = 0;
    size_t periodSamples = 0;
    for (const Stretch& run : loudRuns(sound, stretch)) {
        const size_t begin = size_t(run.beginSeconds * sound.sampleRate) + edge;
        const size_t end = std::min(sound.samples.size(), size_t(run.endSeconds * sound.sampleRate));
        // The run must be longer than both edges together. This also keeps end - edge below from
        // wrapping around, as the values are unsigned.
        if (end <= begin + edge)
            continue;
        size_t firstCrossing = 0;
        size_t lastCrossing = 0;
        int crossings = 0;
        for (size_t i = begin + 1; i < end - edge; ++i) {
            // Going from below zero to zero or above happens once per period of a plain tone, so
            // falling crossings aren't counted.
            if (sound.samples[i - 1] < 0.0f && sound.samples[i] >= 0.0f) {
                if (crossings++ == 0)
                    firstCrossing = i;
                lastCrossing = i;
            }
        }
        // Periods lie between crossings, so there is one fewer of them, and a single crossing
        // tells nothing about the length of a period.
        if (crossings > 1) {
            periods += crossings - 1;
            periodSamples += lastCrossing - firstCrossing;
        }
    }
    // With 441 crossings spread over 48000 samples at 48000 Hz, 440 periods in one second give 440
    // Hz. Without a full period the result is 0.
    return periodSamples ? periods / (double(periodSamples) / sound.sampleRate) : 0.0;
}

double mediaanalysis::toneLevel(const Sound& sound, const Stretch& stretch, double frequencyHz)
{
    // One bin of a discrete Fourier transform over the stretch.
    const size_t begin = size_t(stretch.beginSeconds * sound.sampleRate);
    const size_t end = std::min(sound.samples.size(), size_t(stretch.endSeconds * sound.sampleRate));
    double real = 0.0;
    double imaginary = 0.0;
    for (size_t i = begin; i < end; ++i) {
        const double phase = 2.0 * M_PI * frequencyHz * double(i) / sound.sampleRate;
        real += sound.samples[i] * std::cos(phase);
        // Collecting both the cosine and the sine part makes the result independent of the tone's
        // phase.
        imaginary += sound.samples[i] * std::sin(phase);
    }
    // A sine of amplitude 0.5 gives a mean of 0.25 over whole periods, so the factor 2 restores
    // the amplitude. A stretch with no samples gives 0.
    return end > begin ? 2.0 * std::hypot(real, imaginary) / double(end - begin) : 0.0;
}

namespace {

// Uses the duration that the container states for the stream, without decoding: 90000 units of
// 1/90000 make one second.
double streamSeconds(const QString& path, AVMediaType type)
{
    const auto input = openMedia(path);
    // A file that didn't open and a missing stream both end as a negative index, so one check
    // covers the two.
    const int index = input ? av_find_best_stream(input.get(), type, -1, -1, nullptr, 0) : -1;
    if (index < 0)
        return 0.0;
    const AVStream* stream = input->streams[index];
    return stream->duration * av_q2d(stream->time_base);
}

} // namespace

QString mediaanalysis::soundCodec(const QString& path)
{
    const auto input = openMedia(path);
    const int index = input ? av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    // The name comes from the stream's codec id, so no decoder is needed; without a sound stream
    // the text is empty.
    return index < 0 ? QString() : QString::fromLatin1(avcodec_get_name(input->streams[index]->codecpar->codec_id));
}

double mediaanalysis::soundStreamSeconds(const QString& path)
{
    return streamSeconds(path, AVMEDIA_TYPE_AUDIO);
}

double mediaanalysis::pictureStreamSeconds(const QString& path)
{
    return streamSeconds(path, AVMEDIA_TYPE_VIDEO);
}

namespace {

// Decodes the file's pictures in order and hands each, converted to grey, to
// look, with its time in seconds, until look says it has seen enough.
void lookAtPictures(const QString& path, const std::function<bool(double, const QImage&)>& look)
{
    const auto input = openMedia(path);
    const AVCodec* codec = nullptr;
    const int index = input ? av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0) : -1;
    if (index < 0)
        return;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), input->streams[index]->codecpar);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return;
    const AVRational timeBase = input->streams[index]->time_base;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    // Set by look and tested before each read and each frame, so nothing more is decoded once look
    // has had enough.
    bool done = false;
    const auto receive = [&] {
        while (!done && avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            // swscale writes whole SIMD blocks past a row's end: a wider picture takes them.
            QImage grey(FFALIGN(frame->width, 64), frame->height + 1, QImage::Format_Grayscale8);
            // Made anew for each frame, because it depends on the frame's size and pixel format.
            // Source and target have the same size, so only the format is converted.
            std::unique_ptr<SwsContext, decltype(&sws_freeContext)> scaler(
                sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width, frame->height,
                    AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr),
                &sws_freeContext);
            uint8_t* target[1] = { grey.bits() };
            const int targetStride[1] = { int(grey.bytesPerLine()) };
            sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, target, targetStride);
            // Cuts the padding off again: a 100 pixel wide frame was converted into a row of 128.
            // The copy has pixels of its own, so look may keep the picture after this buffer is
            // gone.
            done = look(frame->best_effort_timestamp * av_q2d(timeBase), grey.copy(0, 0, frame->width, frame->height));
        }
    };
    while (!done && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) == 0)
            receive();
        av_packet_unref(packet.get());
    }
    // Brings out the pictures that the decoder still holds back for reordering. If look has
    // already finished, the call to receive after this does nothing.
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
}

} // namespace

// Bright means an average grey above 128, so a small white area in a dark picture isn't enough.
// Without such a picture the result is -1.
double mediaanalysis::firstBrightPictureSeconds(const QString& path)
{
    double brightAt = -1.0;
    lookAtPictures(path, [&brightAt](double seconds, const QImage& grey) {
        double sum = 0.0;
        for (int y = 0; y < grey.height(); ++y) {
            // Goes row by row because QImage pads its rows to whole 32-bit words, and the padding
            // must not enter the sum.
            const uint8_t* row = grey.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                sum += row[x];
        }
        if (sum / (double(grey.width()) * grey.height()) > 128.0)
            brightAt = seconds;
        // The time doubles as the found flag: it is negative until a bright picture sets it, and
        // then the decoding ends.
        return brightAt >= 0.0;
    });
    return brightAt;
}

// Keeps each decoded picture in memory, about 2 MB for one of 1920 by 1080, so it suits short
// recordings.
std::vector<mediaanalysis::TimedPicture> mediaanalysis::greyPictures(const QString& path)
{
    std::vector<TimedPicture> pictures;
    lookAtPictures(path, [&pictures](double seconds, const QImage& grey) {
        pictures.push_back({ seconds, grey });
        // Not asking to stop makes the decoding run to the end of the file.
        return false;
    });
    return pictures;
}

// Takes the values by copy, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: 1, 2, 3, 4 gives 3. No values give 0.
double mediaanalysis::median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
