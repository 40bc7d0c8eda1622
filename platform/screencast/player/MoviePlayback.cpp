/*
 * Drives a movie from the thread of its widgets: play, pause and seek take a new request number,
 * then queue the work to a reader on its own thread, whose pictures come back to the surface as
 * signals. The clock and the sound queue are shared with that thread. While the movie plays, the
 * clock holds the position and a timer sets it right by the sound heard; while it is paused,
 * m_positionS does. Play and seek do nothing until the reader has opened the file.
 */
#include "player/MoviePlayback.h"

#include "Log.h"
#include "player/MovieReader.h"
#include "player/MovieSound.h"
#include "player/MovieSurface.h"

#include <algorithm>
#include <cmath>

namespace {

// Often enough that the time and the timeline's marker move smoothly.
constexpr int PositionIntervalMs = 50;
// The clock follows the sound heard once they part by more than this: less is
// the sound output's own unevenness, more would be seen against the sound.
constexpr double SoundDriftS = 0.04;

} // namespace

screencast::player::MoviePlayback::MoviePlayback(const QString& path, QWidget* view)
    : Playback(view)
    , m_path(path)
    , m_surface(new MovieSurface(view))
    , m_sound(std::make_unique<MovieSound>(m_soundQueue))
    , m_reader(new MovieReader(path, m_clock, m_soundQueue, view->size() * view->devicePixelRatioF()))
{
    // From here the reader's slots and queued calls run on m_thread; its number, area and cancel
    // functions may still be called directly.
    m_reader->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_reader, &MovieReader::pictureReady, m_surface, &MovieSurface::setPicture);
    connect(m_reader, &MovieReader::opened, this, &MoviePlayback::onOpened);
    connect(m_reader, &MovieReader::failed, this, [this](const QString& reason) {
        m_surface->setLoading(false);
        emit failed(reason);
    });
    connect(m_surface, &MovieSurface::firstPictureShown, this,
        [this] { Log("Screencast", 1, "first picture shown on %s", qUtf8Printable(m_path)); });
    connect(m_surface, &MovieSurface::resized, this, &MoviePlayback::onResized);
    m_positionTimer.setInterval(PositionIntervalMs);
    connect(&m_positionTimer, &QTimer::timeout, this, &MoviePlayback::onTick);
    m_thread.start();
    QMetaObject::invokeMethod(m_reader, &MovieReader::open, Qt::QueuedConnection);
}

screencast::player::MoviePlayback::~MoviePlayback()
{
    // The reader's thread must have ended before the members go, since it uses m_clock and
    // m_soundQueue by reference. Quitting takes effect only once the reader returns to its event
    // loop, so an open under way is cancelled first, and the new number makes requests still
    // queued return at once.
    m_reader->cancel();
    m_reader->newRequest();
    m_thread.quit();
    m_thread.wait();
}

QWidget* screencast::player::MoviePlayback::surface()
{
    return m_surface;
}

double screencast::player::MoviePlayback::positionS() const
{
    // The clock runs on past the end until the next tick notices, so the position is cut to the
    // length.
    return m_playing ? std::min(m_clock.positionS(), m_durationS) : m_positionS;
}

void screencast::player::MoviePlayback::onOpened(double durationS, QSize pictureSize, bool hasSound)
{
    m_durationS = durationS;
    m_pictureSize = pictureSize;
    m_hasSound = hasSound;
    m_loaded = true;
    m_surface->setLoading(false);
    emit loaded();
}

void screencast::player::MoviePlayback::onResized(QSize size)
{
    // The widget's size is in logical pixels, the reader's area in device pixels: 400 wide at a
    // ratio of 2 is 800.
    const QSize area = size * m_surface->devicePixelRatioF();
    m_reader->setArea(area);
    // A paused picture made for a smaller view is made again for this one.
    if (m_loaded && !m_playing && MovieReader::pictureSizeIn(m_pictureSize, area) != m_surface->picture().size())
        showPosition();
}

void screencast::player::MoviePlayback::play()
{
    if (!m_loaded || m_playing)
        return;
    // Play at the end starts the movie over.
    if (m_positionS >= m_durationS)
        m_positionS = 0.0;
    m_playing = true;
    startPlaying();
    m_positionTimer.start();
    emit playingChanged(true);
}

void screencast::player::MoviePlayback::startPlaying()
{
    // The number comes first, so that the reader's earlier playing stops before the queue and the
    // clock are set anew. Also used by a seek while playing, which is a fresh start from the new
    // position.
    const quint64 request = m_reader->newRequest();
    m_soundQueue.reset(m_positionS);
    m_clock.start(m_positionS);
    if (m_hasSound && !m_sound->start(m_positionS))
        m_hasSound = false; // the pictures keep to the steady clock
    // Copied, because the call runs later on the reader's thread, when the members may have
    // changed.
    const double fromS = m_positionS;
    const bool withSound = m_hasSound;
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, request, fromS, withSound] { reader->play(request, fromS, withSound); },
        Qt::QueuedConnection);
}

void screencast::player::MoviePlayback::pause()
{
    if (m_playing) {
        m_playing = false;
        // Stopped at 10.03 s in a movie of 10 s, the position becomes exactly 10, which the next
        // play takes as the end.
        m_positionS = std::min(m_clock.stop(), m_durationS);
        m_sound->stop();
        m_positionTimer.stop();
        // The picture shown when playing stopped, which a late reader may not have shown yet.
        showPosition();
        emit positionChanged(m_positionS);
    }
    emit playingChanged(false);
}

void screencast::player::MoviePlayback::seek(double seconds)
{
    if (!m_loaded)
        return;
    m_positionS = std::clamp(seconds, 0.0, m_durationS);
    if (m_playing)
        startPlaying();
    else
        showPosition();
    emit positionChanged(m_positionS);
}

void screencast::player::MoviePlayback::showPosition()
{
    const quint64 request = m_reader->newRequest();
    const double atS = m_positionS;
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, request, atS] { reader->show(request, atS); }, Qt::QueuedConnection);
}

void screencast::player::MoviePlayback::onTick()
{
    // Nothing is heard at first after a start; until then the clock runs on by itself.
    if (const std::optional<double> heardS = m_sound->heardS(); m_hasSound && heardS) {
        // With the clock at 5.00 s, sound heard at 5.03 leaves it alone, while sound at 4.95 sets
        // it back to 4.95.
        if (std::abs(*heardS - m_clock.positionS()) > SoundDriftS)
            m_clock.setTo(*heardS);
    }
    const double positionS = m_clock.positionS();
    if (positionS < m_durationS) {
        emit positionChanged(positionS);
        return;
    }
    // The movie has ended: it stays on its last picture.
    pause();
}
