/*
 * Opens a media file, picks one picture and one sound stream, and hands out their packets in file
 * order. streamTime and seconds convert between the file's timeline and a stream's own times, both
 * by way of m_startUs. A seek only moves the point from which read goes on, and may land well
 * before the time asked for, so callers must expect earlier packets.
 */
#include "player/ClipSource.h"

#include "Log.h"

#include <cmath>

using screencast::player::ClipSource;

namespace {

int interruptWhenCancelled(void* cancelled)
{
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

} // namespace

std::unique_ptr<ClipSource> ClipSource::open(const QString& path, const std::atomic<bool>& cancelled, QString* error)
{
    std::unique_ptr<ClipSource> source(new ClipSource);
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    // Set before the file is opened, so that opening can be interrupted too. Only the flag's
    // address is kept: it must outlive the ClipSource.
    context->interrupt_callback.callback = interruptWhenCancelled;
    context->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&cancelled);
    // On failure avformat_open_input frees the context itself.
    int result = avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr);
    if (result < 0) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(path, FfmpegErrorText(result));
        return nullptr;
    }
    source->m_input.reset(context);
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) {
        *error = QStringLiteral("%1 holds nothing readable: %2").arg(path, FfmpegErrorText(result));
        return nullptr;
    }
    const int picture = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (picture < 0 || context->streams[picture]->codecpar->width <= 0) {
        *error = QStringLiteral("%1 holds no picture").arg(path);
        return nullptr;
    }
    source->m_picture = context->streams[picture];
    // Naming the picture stream prefers sound that belongs to the same program. A negative result
    // is no error, the file just has no sound.
    const int sound = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, picture, nullptr, 0);
    if (sound >= 0)
        source->m_sound = context->streams[sound];
    if (context->start_time != AV_NOPTS_VALUE)
        source->m_startUs = context->start_time;
    // Lets the demuxer skip the data of the streams not used here.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (int(i) != picture && int(i) != sound)
            context->streams[i]->discard = AVDISCARD_ALL;
    }
    return source;
}

int64_t ClipSource::streamTime(double seconds, const AVStream* stream) const
{
    // If the file starts at 1.4 s, second 2.5 is 3900000 microseconds, or 351000 in a time base of
    // 1/90000. seconds() takes the same way back.
    const int64_t us = std::llround(seconds * AV_TIME_BASE) + m_startUs;
    return av_rescale_q(us, AV_TIME_BASE_Q, stream->time_base);
}

double ClipSource::seconds(int64_t streamTime, const AVStream* stream) const
{
    return double(av_rescale_q(streamTime, stream->time_base, AV_TIME_BASE_Q) - m_startUs) / AV_TIME_BASE;
}

int64_t ClipSource::pictureEndTs() const
{
    if (m_picture->duration != AV_NOPTS_VALUE)
        return (m_picture->start_time != AV_NOPTS_VALUE ? m_picture->start_time : 0) + m_picture->duration;
    // The container's duration counts from the file's start, so streamTime has to add that start.
    if (m_input->duration != AV_NOPTS_VALUE)
        return streamTime(double(m_input->duration) / AV_TIME_BASE, m_picture);
    return AV_NOPTS_VALUE;
}

bool ClipSource::seekBefore(double seconds)
{
    const int result
        = av_seek_frame(m_input.get(), m_picture->index, streamTime(seconds, m_picture), AVSEEK_FLAG_BACKWARD);
    if (result >= 0)
        return true;
    Log("Screencast", 1, "clip: the file cannot seek to %.3f s (%s), it is read from its start", seconds,
        qUtf8Printable(FfmpegErrorText(result)));
    return seekToStart();
}

bool ClipSource::seekToStart()
{
    // The lowest possible time as target and as both limits means the very start, even where the
    // first packet's time is not 0.
    const int result = avformat_seek_file(m_input.get(), -1, INT64_MIN, INT64_MIN, INT64_MIN, 0);
    if (result >= 0)
        return true;
    Log("Screencast", 2, "clip: the file cannot go back to its start: %s", qUtf8Printable(FfmpegErrorText(result)));
    return false;
}

int ClipSource::read(AVPacket* packet)
{
    for (;;) {
        const int result = av_read_frame(m_input.get(), packet);
        if (result < 0)
            return result;
        if (packet->stream_index == m_picture->index || (m_sound && packet->stream_index == m_sound->index))
            return 0;
        // Some demuxers still deliver packets of discarded streams. Each must be released before
        // the packet is filled again; one that is returned is the caller's to release.
        av_packet_unref(packet);
    }
}
