#pragma once

// What the camera tests share: a lavfi picture played as the only camera, the
// callbacks a camera made, and the facts of a recorded file.

#include "camera/CameraSources.h"
#include "core/FfmpegPtr.h"
#include "engine/ScreenCast.h"
#include "support/RecordingTiming.h"

#include <QSize>
#include <QStringList>

#include <algorithm>
#include <mutex>

namespace cameratest {

const QString CameraId = QStringLiteral("test-picture");
// The camera as a test plays it: 720p at 30 pictures a second, in real time.
const QString LivePicture = QStringLiteral("testsrc2=size=1280x720:rate=30,realtime");

// How far a file's pictures may end from the recorded time.
constexpr double PictureEndSlackS = recordingtiming::pictureEndSlackS(30);

inline void playAsCamera(const QString& graph)
{
    screencast::camera::OverrideCameraSources(QVector<screencast::camera::CameraSource> {
        { QStringLiteral("Test picture"), CameraId, QStringLiteral("lavfi"), graph } });
}

// The callbacks a camera made, in order, from whichever thread.
class CameraEvents : public CCameraCallback {
public:
    void OnErrorOccurred() override { add(QStringLiteral("error")); }
    void OnRecordingErrorOccurred() override { add(QStringLiteral("recording error")); }
    void OnFinishRecording(bool notSaved) override
    {
        add(notSaved ? QStringLiteral("finished, not saved") : QStringLiteral("finished"));
    }

    QStringList list() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    void add(const QString& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << event;
    }

    mutable std::mutex m_mutex;
    QStringList m_events;
};

struct MovieFacts {
    bool readable = false;
    QString codec;
    QSize size;
    int pictures = 0;
    // From the first picture's start to the last picture's end, as the stream's
    // own length tells it where it is known (a packet of a file cut into
    // fragments may not know how long the last picture lasts).
    double seconds = 0.0;
};

inline MovieFacts movieFacts(const QString& path)
{
    MovieFacts facts;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return facts;
    screencast::AVInputPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return facts;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return facts;
    const AVStream* stream = input->streams[index];
    facts.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    facts.size = QSize(stream->codecpar->width, stream->codecpar->height);
    screencast::AVPacketPtr packet(av_packet_alloc());
    int64_t firstPts = INT64_MAX;
    int64_t endPts = INT64_MIN;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            ++facts.pictures;
            firstPts = std::min(firstPts, packet->pts);
            endPts = std::max(endPts, packet->pts + packet->duration);
        }
        av_packet_unref(packet.get());
    }
    if (stream->duration != AV_NOPTS_VALUE && stream->start_time != AV_NOPTS_VALUE)
        endPts = stream->start_time + stream->duration;
    if (facts.pictures > 0)
        facts.seconds = double(endPts - firstPts) * av_q2d(stream->time_base);
    facts.readable = true;
    return facts;
}

} // namespace cameratest
