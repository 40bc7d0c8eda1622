#include "player/MovieReader.h"

#include "Log.h"
#include "engine/EngineFunctions.h"
#include "player/MovieClock.h"
#include "player/MoviePictures.h"
#include "player/MovieSoundReader.h"
#include "player/SoundQueue.h"

#include <algorithm>

namespace {

// How far the sound is decoded ahead of the clock: more than the sound
// output holds, so that it never plays silence for want of decoding.
constexpr double SoundAheadS = 0.5;
// The longest wait between two looks at the clock: the sound is kept queued
// meanwhile, and a late picture is seen to be late soon.
constexpr int LongestTickMs = 10;

} // namespace

screencast::player::MovieReader::MovieReader(QString path, const MovieClock& clock, SoundQueue& sound, QSize area)
    : m_path(std::move(path))
    , m_clock(clock)
    , m_sound(sound)
    , m_area(area)
    , m_tick(this)
{
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &MovieReader::onTick);
}

screencast::player::MovieReader::~MovieReader() = default;

void screencast::player::MovieReader::setArea(QSize area)
{
    const QMutexLocker lock(&m_areaMutex);
    m_area = area;
}

void screencast::player::MovieReader::open()
{
    QString error;
    m_pictures = MoviePictures::open(m_path, m_cancelled, &error);
    const AVFrame* first = m_pictures ? m_pictures->pictureAt(0.0) : nullptr;
    if (!first) {
        if (m_cancelled)
            return;
        if (error.isEmpty())
            error = QStringLiteral("no picture of it decodes");
        Log("Screencast", 2, "the player cannot play %s: %s", qUtf8Printable(m_path), qUtf8Printable(error));
        emit failed(error);
        return;
    }
    showPicture(first);
    m_soundReader = MovieSoundReader::open(m_path, m_cancelled, &error);
    if (!m_soundReader && !error.isEmpty())
        Log("Screencast", 2, "the player plays %s without sound: %s", qUtf8Printable(m_path), qUtf8Printable(error));
    // The file's length as the rest of the program reads it: the timeline and the export agree.
    emit opened(GetMediaFileInfo(m_path).duration, QSize(first->width, first->height), m_soundReader != nullptr);
}

void screencast::player::MovieReader::show(quint64 request, double positionS)
{
    if (!isCurrent(request) || !m_pictures)
        return;
    m_playing = 0;
    m_tick.stop();
    if (const AVFrame* frame = m_pictures->pictureAt(positionS))
        showPicture(frame);
}

void screencast::player::MovieReader::play(quint64 request, double positionS, bool withSound)
{
    if (!isCurrent(request) || !m_pictures)
        return;
    m_playing = request;
    // From the picture shown paused there, decoding goes on without a seek.
    if (const AVFrame* frame = m_pictures->pictureAt(positionS))
        showPicture(frame);
    m_playingSound = withSound && m_soundReader;
    if (m_playingSound) {
        // Again here: sound of an earlier request may have been queued after the player emptied the queue.
        m_sound.reset(positionS);
        m_soundReader->seek(positionS);
    }
    onTick();
}

void screencast::player::MovieReader::onTick()
{
    if (!m_playing || !isCurrent(m_playing))
        return;
    const double nowS = m_clock.positionS();
    if (m_playingSound)
        m_soundReader->fill(m_sound, nowS + SoundAheadS);
    if (const AVFrame* frame = m_pictures->playTo(m_clock.positionS()))
        showPicture(frame);
    const double nextS = m_pictures->nextS();
    const double untilNextMs = (nextS - m_clock.positionS()) * 1000.0;
    m_tick.start(nextS < 0.0 ? LongestTickMs : std::clamp(int(untilNextMs), 1, LongestTickMs));
}

void screencast::player::MovieReader::showPicture(const AVFrame* frame)
{
    QSize area;
    {
        const QMutexLocker lock(&m_areaMutex);
        area = m_area;
    }
    AVFramePtr scaled = m_scaler.scale(*frame, pictureSizeIn(QSize(frame->width, frame->height), area));
    if (scaled)
        emit pictureReady(camera::ImageOf(std::move(scaled)));
}

QSize screencast::player::MovieReader::pictureSizeIn(QSize size, QSize area)
{
    if (area.isEmpty() || (size.width() <= area.width() && size.height() <= area.height()))
        return size;
    return size.scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
