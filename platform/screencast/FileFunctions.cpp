// Facts of files and of the file system.

#include "Log.h"
#include "core/FfmpegPtr.h"
#include "engine/ScreenCast.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <sys/statvfs.h>

using screencast::AVInputPtr;
using screencast::AVPacketPtr;
using screencast::FfmpegErrorText;

namespace {

// Demuxers of the containers the program writes: MP4, MOV and M4V, GIF, and the audio formats.
constexpr const char* kMediaFormats = "mov,gif,caf,wav,mp3,ogg,flac,asf";

// Opens a media file and reads its stream facts; null when it is missing, empty or no media.
AVInputPtr openMedia(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return nullptr;
    // Only the containers recordings are made in, read from local files: a file that merely
    // looks like a playlist or text is no media, and nothing else gets opened through it.
    context->format_whitelist = av_strdup(kMediaFormats);
    context->protocol_whitelist = av_strdup("file");
    // "file:" keeps a name with a colon from being taken for another protocol.
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&context, url.constData(), nullptr, nullptr);
    if (opened < 0) {
        Log("Screencast", 2, "%s cannot be opened as media: %s", qUtf8Printable(path),
            qUtf8Printable(FfmpegErrorText(opened)));
        return nullptr;
    }
    AVInputPtr input(context);
    const int found = avformat_find_stream_info(input.get(), nullptr);
    if (found < 0) {
        Log("Screencast", 2, "%s has no readable streams: %s", qUtf8Printable(path),
            qUtf8Printable(FfmpegErrorText(found)));
        return nullptr;
    }
    return input;
}

// The picture stream, leaving out cover art that audio files carry as a "video" stream.
const AVStream* pictureStream(const AVFormatContext* input)
{
    for (unsigned index = 0; index < input->nb_streams; ++index) {
        const AVStream* stream = input->streams[index];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

double streamSeconds(const AVStream* stream)
{
    return stream->duration > 0 ? double(stream->duration) * av_q2d(stream->time_base) : 0.0;
}

// The container's length, else the longest stream's.
double mediaSeconds(const AVFormatContext* input)
{
    if (input->duration > 0)
        return double(input->duration) / AV_TIME_BASE;
    double longest = 0.0;
    for (unsigned index = 0; index < input->nb_streams; ++index)
        longest = std::max(longest, streamSeconds(input->streams[index]));
    return longest;
}

} // namespace

MediaFileInfo GetMediaFileInfo(const QString& path)
{
    MediaFileInfo info;
    const AVInputPtr input = openMedia(path);
    if (!input)
        return info;
    info.duration = mediaSeconds(input.get());
    if (const AVStream* picture = pictureStream(input.get())) {
        info.hasVideo = true;
        info.width = picture->codecpar->width;
        info.height = picture->codecpar->height;
    }
    return info;
}

GifFileInfo GetGIFFileInfo(const QString& path)
{
    GifFileInfo info;
    const AVInputPtr input = openMedia(path);
    if (!input)
        return info;
    const AVStream* picture = pictureStream(input.get());
    if (std::strcmp(input->iformat->name, "gif") != 0 || !picture) {
        Log("Screencast", 2, "%s is not a GIF", qUtf8Printable(path));
        return info;
    }
    // A GIF's header holds no length: it is the sum of its frames' delays.
    const AVPacketPtr packet(av_packet_alloc());
    if (!packet)
        return info;
    int64_t ticks = 0;
    int frames = 0;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == picture->index) {
            ticks += std::max<int64_t>(packet->duration, 0);
            ++frames;
        }
        av_packet_unref(packet.get());
    }
    if (frames == 0)
        return info;
    info.duration = double(ticks) * av_q2d(picture->time_base);
    info.width = picture->codecpar->width;
    info.height = picture->codecpar->height;
    return info;
}

qint64 GetFileSize(const QString& path)
{
    struct stat status = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return qint64(status.st_size);
}

qint64 GetFileSystemFreeSize(const QString& path)
{
    struct statvfs fileSystem = {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &fileSystem) != 0)
        return -1;
    // What an ordinary user may still write: root's reserve does not count.
    return qint64(fileSystem.f_bavail) * qint64(fileSystem.f_frsize);
}
