#include "output/MediaFileWriter.h"

#include "Log.h"

#include <QFile>

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

using screencast::MediaFileWriter;

namespace {
// How often a fragmented file goes to the disk: a fragment costs about a
// hundred bytes, a killed recording loses up to this much more.
constexpr std::chrono::milliseconds fragmentInterval(250);
} // namespace

void MediaFileWriter::OutputClose::operator()(AVFormatContext* context) const
{
    if (!(context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context->pb);
    avformat_free_context(context);
}

std::unique_ptr<MediaFileWriter> MediaFileWriter::create(
    const QString& path, const char* muxer, const OptionList& options, QString* error)
{
    std::unique_ptr<MediaFileWriter> writer(new MediaFileWriter);
    writer->m_path = path;
    writer->m_options = options;
    const QByteArray localPath = path.toUtf8();
    AVFormatContext* context = nullptr;
    int result = avformat_alloc_output_context2(&context, nullptr, muxer, localPath.constData());
    if (result < 0) {
        *error = QStringLiteral("no muxer %1: %2").arg(QString::fromLatin1(muxer), FfmpegErrorText(result));
        return nullptr;
    }
    writer->m_context.reset(context);
    if (!(context->oformat->flags & AVFMT_NOFILE)) {
        result = avio_open(&context->pb, localPath.constData(), AVIO_FLAG_WRITE);
        if (result < 0) {
            *error = QStringLiteral("cannot create %1: %2").arg(path, FfmpegErrorText(result));
            return nullptr;
        }
        writer->m_created = true;
    }
    // Each finished fragment or frame goes to the disk at once, so that a killed
    // process leaves what it recorded.
    context->flush_packets = 1;
    return writer;
}

MediaFileWriter::~MediaFileWriter()
{
    // A muxer frees what it holds back (GIF: the picture whose delay is not known yet) only in
    // its trailer, also for a file that is given up.
    if (m_headerWritten && !m_trailerWritten)
        av_write_trailer(m_context.get());
    // A file that was there and could not be opened stays as it was.
    if (m_finished || !m_created)
        return;
    m_context.reset();
    if (QFile::remove(m_path))
        Log("Screencast", 1, "%s removed: nothing was recorded into it", qUtf8Printable(m_path));
}

void MediaFileWriter::setFailureHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onFailure = std::move(handler);
}

int MediaFileWriter::addStream(const AVCodecContext* encoder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AVStream* stream = avformat_new_stream(m_context.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0)
        return -1;
    stream->time_base = encoder->time_base;
    return stream->index;
}

bool MediaFileWriter::writeHeader()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AVDictionary* raw = nullptr;
    for (const auto& [key, value] : m_options)
        av_dict_set(&raw, key, value.toUtf8().constData(), 0);
    std::unique_ptr<AVDictionary, AVDictionaryFree> options(raw);
    AVDictionary* pending = options.release();
    const int result = avformat_write_header(m_context.get(), &pending);
    options.reset(pending);
    if (result < 0) {
        failLocked("header", result);
        return false;
    }
    m_headerWritten = true;
    return true;
}

void MediaFileWriter::write(AVPacket* packet, int streamIndex, AVRational timeBase)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_failed || m_finished || !m_headerWritten) {
        av_packet_unref(packet);
        return;
    }
    AVStream* stream = m_context->streams[streamIndex];
    packet->stream_index = streamIndex;
    av_packet_rescale_ts(packet, timeBase, stream->time_base);
    m_lastDuration = packet->duration;
    m_lastTimeBase = stream->time_base;
    int result = 0;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (packet->flags & AV_PKT_FLAG_KEY))
        result = beginKeyFragmentLocked(streamIndex);
    if (result >= 0)
        result = av_interleaved_write_frame(m_context.get(), packet);
    if (result >= 0)
        ++m_packetsSinceCut;
    if (result >= 0 && std::chrono::steady_clock::now() - m_lastCut >= fragmentInterval)
        result = cutFragmentLocked();
    afterWriteLocked(lock, "packet", result);
}

void MediaFileWriter::cutFragment()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_failed || m_finished || !m_headerWritten)
        return;
    afterWriteLocked(lock, "packet", cutFragmentLocked());
}

void MediaFileWriter::afterWriteLocked(std::unique_lock<std::mutex>& lock, const char* what, int result)
{
    // The muxer may not see a failed disk write itself: the byte layer keeps it.
    const int ioError = m_context->pb ? m_context->pb->error : 0;
    if (result >= 0 && ioError >= 0)
        return;
    failLocked(what, result < 0 ? result : ioError);
    std::function<void()> onFailure = m_onFailure;
    lock.unlock();
    if (onFailure)
        onFailure();
}

bool MediaFileWriter::finish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_finished)
        return !m_failed;
    m_finished = true;
    if (m_failed || !m_headerWritten)
        return false;
    timeLastGifPictureLocked();
    m_trailerWritten = true;
    const int result = av_write_trailer(m_context.get());
    if (result < 0 || (m_context->pb && m_context->pb->error < 0)) {
        failLocked("end", result < 0 ? result : m_context->pb->error);
        return false;
    }
    // Only a fragmented file ends with the index; the others are left as they are.
    if (!m_keyFragments.empty())
        m_indexedSize = keepKeyFragmentsInIndex(m_path, m_keyFragments);
    return true;
}

void MediaFileWriter::timeLastGifPictureLocked()
{
    // The GIF muxer writes a picture's delay once the next one comes, and gives
    // the last one the delay of the one before unless told otherwise: a picture
    // held over missed slots would make the file longer than the recording.
    if (std::strcmp(m_context->oformat->name, "gif") != 0 || m_lastDuration <= 0)
        return;
    const int64_t centiseconds = av_rescale_q(m_lastDuration, m_lastTimeBase, AVRational { 1, 100 });
    av_opt_set_int(m_context->priv_data, "final_delay", std::clamp<int64_t>(centiseconds, 1, 65535), 0);
}

int MediaFileWriter::beginKeyFragmentLocked(int streamIndex)
{
    if (!(m_context->oformat->flags & AVFMT_ALLOW_FLUSH) || !m_context->pb)
        return 0;
    const int result = m_packetsSinceCut > 0 ? cutFragmentLocked() : 0;
    // Nothing waits in the muxer now: the next fragment's moof starts here.
    if (result >= 0)
        m_keyFragments[uint32_t(streamIndex + 1)].insert(avio_tell(m_context->pb));
    return result;
}

int MediaFileWriter::cutFragmentLocked()
{
    m_lastCut = std::chrono::steady_clock::now();
    m_packetsSinceCut = 0;
    // What waits to be interleaved first, then the muxer's fragment; muxers
    // that cannot cut write each packet at once anyway.
    int result = av_interleaved_write_frame(m_context.get(), nullptr);
    if (result >= 0 && (m_context->oformat->flags & AVFMT_ALLOW_FLUSH))
        result = av_write_frame(m_context.get(), nullptr);
    return result;
}

bool MediaFileWriter::failed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

qint64 MediaFileWriter::bytesWritten() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_indexedSize >= 0)
        return m_indexedSize;
    return m_context->pb ? qint64(avio_tell(m_context->pb)) : 0;
}

void MediaFileWriter::failLocked(const char* what, int error)
{
    if (m_failed)
        return;
    m_failed = true;
    Log("Screencast", 2, "writing the %s of %s failed: %s", what, qUtf8Printable(m_path),
        qUtf8Printable(FfmpegErrorText(error)));
}
