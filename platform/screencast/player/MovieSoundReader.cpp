/*
 * Decodes a movie's sound through a source of its own, so its seeks leave the pictures' reading
 * alone. Filling reads packets until the queue reaches far enough, and each decoded frame is
 * resampled and appended at a running frame number. A seek clears the decoder, the resampler and
 * that number together, so the next frame sets the place anew.
 */
#include "player/MovieSoundReader.h"

#include "Log.h"
#include "player/ClipDecoder.h"
#include "player/ClipSource.h"
#include "player/SoundQueue.h"

#include <cmath>

using screencast::audio::Channels;
using screencast::audio::SampleRate;
using screencast::player::MovieSoundReader;

std::unique_ptr<MovieSoundReader> MovieSoundReader::open(
    const QString& path, const std::atomic<bool>& cancelled, QString* error)
{
    std::unique_ptr<MovieSoundReader> reader(new MovieSoundReader);
    reader->m_source = ClipSource::open(path, cancelled, error);
    if (!reader->m_source || !reader->m_source->sound())
        return nullptr;
    reader->m_decoder = ClipDecoder::open(reader->m_source->sound(), 1, error);
    reader->m_packet.reset(av_packet_alloc());
    if (!reader->m_decoder || !reader->m_packet) {
        // The caller takes null with an empty error for a movie without sound, so a failed
        // allocation needs a text.
        if (error->isEmpty())
            *error = QStringLiteral("out of memory");
        return nullptr;
    }
    return reader;
}

MovieSoundReader::~MovieSoundReader() = default;

void MovieSoundReader::seek(double positionS)
{
    m_source->seekBefore(positionS);
    m_decoder->flush();
    // The resampler may hold sound of before the seek.
    m_resampler.reset();
    m_nextFrame.reset();
    m_ended = false;
}

void MovieSoundReader::fill(SoundQueue& queue, double untilS)
{
    // Seconds become frames at the engine's rate, the unit the queue counts in.
    const auto untilFrame = int64_t(std::llround(untilS * SampleRate));
    const auto take = [&](AVFrame* frame) {
        this->queue(frame, queue);
        return true;
    };
    while (!m_ended && queue.queuedUntilFrame() < untilFrame) {
        if (m_source->read(m_packet.get()) < 0) {
            // Decoding null drains the frames the decoder still holds; m_ended then keeps later
            // fills from reading again until a seek.
            m_decoder->decode(nullptr, take);
            m_ended = true;
            break;
        }
        if (m_packet->stream_index == m_source->sound()->index)
            m_decoder->decode(m_packet.get(), take);
        av_packet_unref(m_packet.get());
    }
}

void MovieSoundReader::queue(AVFrame* frame, SoundQueue& queue)
{
    // Made from the first decoded frame, whose layout, format and rate are the input's. After a
    // seek it is made again.
    if (!m_resampler) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* made = nullptr;
        const int result = swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_S16, SampleRate, &frame->ch_layout,
            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        m_resampler.reset(made);
        if (result < 0 || swr_init(m_resampler.get()) < 0) {
            Log("Screencast", 2, "the player cannot convert the movie's sound: the pictures play without it");
            m_resampler.reset();
            m_ended = true;
            return;
        }
    }
    // Only the first frame after a seek is placed by its timestamp. Later ones follow by count, so
    // rounded timestamps cannot open gaps or overlaps between them.
    if (!m_nextFrame) {
        const int64_t time = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : 0;
        m_nextFrame = std::llround(m_source->seconds(time, m_source->sound()) * SampleRate);
    }
    // An upper bound that includes sound held back from earlier frames; the number really
    // converted may be smaller, and the place advances by that one.
    const int capacity = swr_get_out_samples(m_resampler.get(), frame->nb_samples);
    if (capacity <= 0)
        return;
    m_converted.resize(size_t(capacity) * Channels);
    auto* target = reinterpret_cast<uint8_t*>(m_converted.data());
    const int frames = swr_convert(
        m_resampler.get(), &target, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (frames <= 0)
        return;
    queue.append(*m_nextFrame, m_converted.data(), frames);
    *m_nextFrame += frames;
}
