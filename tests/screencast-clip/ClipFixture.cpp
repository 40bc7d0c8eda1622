/*
 * Writes short recordings whose content is known in advance, and reads a picture's number back
 * from its decoded luma. Each picture carries its number as a row of light and dark blocks, and
 * the sound beeps at the start of each second, so a test can tell which moment it sees or hears.
 * Both encoders add their stream to one file writer before the header goes out; pictures and sound
 * then advance together, and both encoders are flushed before the file is finished. Writing and
 * reading the number share the same block layout and must change together.
 */
#include "ClipFixture.h"

#include "core/FfmpegPtr.h"
#include "output/CodecTable.h"
#include "output/MediaFileWriter.h"
#include "video/EncoderSettings.h"
#include "video/VideoEncoder.h"

#include <QtTest>

#include <cmath>
#include <cstring>

using screencast::AVCodecContextPtr;
using screencast::AVFramePtr;
using screencast::AVPacketPtr;

namespace {

constexpr int blocksTop = 8;
constexpr int blocksLeft = 8;
constexpr double toneHz = 440.0;
// FFmpeg's own AAC encoder works on frames of 1024 samples; the PCM encoders accept any length.
constexpr int soundFrameSamples = 1024;

// A grey picture with the number in blocks, in the encoder's pixel format.
AVFramePtr numberedPicture(int number, QSize size, AVPixelFormat format)
{
    AVFramePtr grey(av_frame_alloc());
    grey->format = AV_PIX_FMT_GRAY8;
    grey->width = size.width();
    grey->height = size.height();
    // Format and size must be set before this call, which derives the buffer from them. Rows may
    // be padded, so they are addressed through linesize and not through the width.
    av_frame_get_buffer(grey.get(), 0);
    for (int y = 0; y < size.height(); ++y)
        std::memset(grey->data[0] + y * grey->linesize[0], 128, size_t(size.width()));
    // The lowest bit is the leftmost block: 5 gives light, dark, light and then dark ones. Bits
    // beyond the last block are dropped, so numbers repeat from 1 << Bits on. The picture has to
    // be large enough for the whole row of blocks.
    for (int bit = 0; bit < clipfixture::Bits; ++bit) {
        const uint8_t level = (number >> bit) & 1 ? 255 : 0;
        for (int y = blocksTop; y < blocksTop + clipfixture::BlockPx; ++y)
            std::memset(grey->data[0] + y * grey->linesize[0] + blocksLeft + bit * clipfixture::BlockPx, level,
                clipfixture::BlockPx);
    }
    AVFramePtr picture(av_frame_alloc());
    picture->format = format;
    picture->width = size.width();
    picture->height = size.height();
    av_frame_get_buffer(picture.get(), 0);
    // The size stays the same and only the pixel format changes. SWS_POINT takes the nearest pixel
    // without blending, which keeps the block edges sharp.
    screencast::SwsContextPtr scaler(sws_getContext(size.width(), size.height(), AV_PIX_FMT_GRAY8, size.width(),
        size.height(), format, SWS_POINT, nullptr, nullptr, nullptr));
    sws_scale(scaler.get(), grey->data, grey->linesize, 0, size.height(), picture->data, picture->linesize);
    picture->pts = number;
    return picture;
}

// The beeps' samples [first, first + count) in the encoder's format (AAC: float planes; PCM: interleaved).
AVFramePtr toneFrame(const AVCodecContext* encoder, int64_t first, int count)
{
    AVFramePtr frame(av_frame_alloc());
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    frame->nb_samples = count;
    frame->pts = first;
    av_frame_get_buffer(frame.get(), 0);
    const int channels = encoder->ch_layout.nb_channels;
    for (int i = 0; i < count; ++i) {
        // The time is counted from the start of the recording, not of the frame, so the sine runs
        // on smoothly from one frame to the next. At sample 3 * SampleRate it is 3.0, whose
        // fraction of 0 starts a beep.
        const double atS = double(first + i) / clipfixture::SampleRate;
        const bool beeping = atS - std::floor(atS) < clipfixture::BeepS;
        const double value = beeping ? clipfixture::BeepLevel * std::sin(2.0 * M_PI * toneHz * atS) : 0.0;
        for (int channel = 0; channel < channels; ++channel) {
            // Planar floats have one plane per channel. The packed formats share plane 0: in
            // stereo, sample 5 of the second channel is at index 5 * 2 + 1 = 11.
            if (encoder->sample_fmt == AV_SAMPLE_FMT_FLTP)
                reinterpret_cast<float*>(frame->data[channel])[i] = float(value);
            else if (encoder->sample_fmt == AV_SAMPLE_FMT_S16)
                reinterpret_cast<int16_t*>(frame->data[0])[i * channels + channel] = int16_t(value * INT16_MAX);
            else
                reinterpret_cast<int32_t*>(frame->data[0])[i * channels + channel] = int32_t(value * INT32_MAX);
        }
    }
    return frame;
}

// Encodes the beeps in step with the pictures. open() must succeed first, then writeUntil() is
// called with rising positions, and finish() comes once at the end.
class SoundWriter {
public:
    bool open(const screencast::RecordingCodec& codec, screencast::MediaFileWriter& writer)
    {
        const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
        m_encoder.reset(avcodec_alloc_context3(encoder));
        m_encoder->sample_rate = clipfixture::SampleRate;
        av_channel_layout_default(&m_encoder->ch_layout, 2);
        m_encoder->sample_fmt = encoder->sample_fmts[0];
        m_encoder->time_base = AVRational { 1, clipfixture::SampleRate };
        // Puts the codec's setup data into the context instead of the stream, where containers
        // such as MP4 expect it. It only works if set before the encoder is opened.
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_encoder.get(), encoder, nullptr) < 0)
            return false;
        m_writer = &writer;
        m_index = writer.addStream(m_encoder.get());
        return m_index >= 0;
    }

    // Writes the sound up to the sample.
    void writeUntil(int64_t sample)
    {
        // Only whole frames are written and the rest waits for a later call. With 1600 the first
        // call writes one frame; with 3200 the next writes two more, up to sample 3072.
        while (m_written + soundFrameSamples <= sample) {
            AVFramePtr frame = toneFrame(m_encoder.get(), m_written, soundFrameSamples);
            avcodec_send_frame(m_encoder.get(), frame.get());
            m_written += soundFrameSamples;
            drain();
        }
    }

    void finish()
    {
        // A null frame tells the encoder that the input has ended, so that it releases the packets
        // it still holds. It takes no more frames afterwards.
        avcodec_send_frame(m_encoder.get(), nullptr);
        drain();
    }

private:
    void drain()
    {
        AVPacketPtr packet(av_packet_alloc());
        // One frame may yield no packet or several. The loop ends both when the encoder wants more
        // input and when it is fully flushed.
        while (avcodec_receive_packet(m_encoder.get(), packet.get()) == 0)
            m_writer->write(packet.get(), m_index, m_encoder->time_base);
    }

    AVCodecContextPtr m_encoder;
    // Borrowed, so the writer must outlive this object's use.
    screencast::MediaFileWriter* m_writer = nullptr;
    int m_index = -1;
    // Samples sent so far, which is also the timestamp of the next frame.
    int64_t m_written = 0;
};

} // namespace

bool clipfixture::write(const QString& path, const Recording& recording)
{
    const std::optional<screencast::EncoderSettings> settings
        = screencast::ChooseEncoderSettings(recording.fileType, recording.codec, RP_Quality_Middle, false);
    if (!settings) {
        qWarning("no encoder settings for codec %d in file type %d", recording.codec, recording.fileType);
        return false;
    }
    QString error;
    std::unique_ptr<screencast::MediaFileWriter> writer
        = screencast::MediaFileWriter::create(path, settings->muxer, settings->muxerOptions, &error);
    // Without a writer no encoder is opened, so the one check below covers both failures and error
    // tells which it was.
    std::unique_ptr<screencast::VideoEncoder> video = writer
        ? screencast::VideoEncoder::open(*settings, recording.size, FrameRate, settings->globalHeader, &error)
        : nullptr;
    if (!video) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    video->setOutput(writer.get(), writer->addStream(video->context()));
    const screencast::RecordingCodec& soundCodec
        = screencast::ChooseSoundCodec(recording.fileType, recording.soundCodec);
    SoundWriter sound;
    // The order matters: open() adds the sound's stream, and the header must be written after all
    // streams are known.
    if (!sound.open(soundCodec, *writer) || !writer->writeHeader()) {
        qWarning("the sound or the header cannot be written");
        return false;
    }
    const int frames = recording.seconds * FrameRate;
    // The last stillSeconds get no new pictures while the sound goes on. With 5 seconds, 2 of them
    // still, pictures are encoded for the first 3 only.
    const int changingFrames = (recording.seconds - recording.stillSeconds) * FrameRate;
    for (int number = 0; number < frames; ++number) {
        if (number < changingFrames) {
            AVFramePtr picture = numberedPicture(number, recording.size, settings->pixelFormat);
            if (!video->encode(picture.get()))
                return false;
        }
        // Brings the sound up to the end of this picture's time, which keeps the two streams close
        // together in the file. Multiplying before dividing avoids a rounding error that would
        // grow with each picture.
        sound.writeUntil(int64_t(number + 1) * SampleRate / FrameRate);
    }
    // Passes the full count including the still part, not the number of pictures encoded.
    video->finish(frames);
    sound.finish();
    return writer->finish();
}

int clipfixture::pictureNumber(const uint8_t* luma, int stride)
{
    // Each block is read at its middle, away from the edges a lossy codec blurs.
    constexpr int probe = 4;
    // A block's mean below 80 reads as 0 and above 176 as 1. Anything between gives -1 for the
    // whole picture, as does the grey background of 128 where blocks are missing. Limited range,
    // with black at 16 and white at 235, stays clear of both bounds.
    constexpr int dark = 80;
    constexpr int light = 176;
    int number = 0;
    for (int bit = 0; bit < Bits; ++bit) {
        int sum = 0;
        // Centres the 4 by 4 probe in its block: if blocks were 16 wide, it would start 6 pixels
        // in and cover columns 6 to 9.
        const int left = blocksLeft + bit * BlockPx + (BlockPx - probe) / 2;
        const int top = blocksTop + (BlockPx - probe) / 2;
        for (int y = top; y < top + probe; ++y) {
            for (int x = left; x < left + probe; ++x)
                sum += luma[y * stride + x];
        }
        const int mean = sum / (probe * probe);
        if (mean > light)
            number |= 1 << bit;
        else if (mean >= dark)
            return -1;
    }
    return number;
}
