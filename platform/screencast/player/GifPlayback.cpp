/*
 * Plays a GIF through QMovie and reports its progress as a Playback. Each picture QMovie reaches,
 * by its own pace or by a jump, arrives in onFrame, which puts it on the surface and emits the
 * position. Times are worked out from an average picture length, so with uneven delays they are
 * approximate. m_atEnd marks a movie paused on its last picture, and the next play then starts
 * over.
 */
#include "player/GifPlayback.h"

#include "Log.h"
#include "core/PictureSurface.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

screencast::player::GifPlayback::GifPlayback(const QString& path, double durationS, QWidget* view)
    : Playback(view)
    , m_movie(path)
    , m_surface(new screencast::PictureSurface(view))
    , m_durationS(durationS)
{
    // Every picture is read again on a seek: held, a long GIF would take gigabytes.
    m_movie.setCacheMode(QMovie::CacheNone);
    connect(&m_movie, &QMovie::frameChanged, this, &GifPlayback::onFrame);
    // Reported from the event loop, as the media framework reports, so that the
    // owner is connected by then.
    QTimer::singleShot(0, this, &GifPlayback::load);
}

QWidget* screencast::player::GifPlayback::surface()
{
    return m_surface;
}

double screencast::player::GifPlayback::pictureS() const
{
    const int frames = m_movie.frameCount();
    return frames > 0 ? m_durationS / frames : 0.0;
}

double screencast::player::GifPlayback::positionS() const
{
    if (m_atEnd)
        return m_durationS;
    // The frame number is -1 before the first picture is read.
    return std::max(m_movie.currentFrameNumber(), 0) * pictureS();
}

bool screencast::player::GifPlayback::isPlaying() const
{
    return m_movie.state() == QMovie::Running;
}

void screencast::player::GifPlayback::load()
{
    if (!m_movie.isValid() || m_movie.frameCount() <= 0 || m_durationS <= 0.0) {
        const QString reason = m_movie.lastErrorString();
        Log("Screencast", 2, "the player cannot play %s: %s", qUtf8Printable(m_movie.fileName()),
            qUtf8Printable(reason));
        emit failed(reason);
        return;
    }
    m_movie.jumpToFrame(0);
    emit loaded();
}

void screencast::player::GifPlayback::play()
{
    if (m_atEnd)
        seek(0.0);
    if (m_movie.state() == QMovie::Paused)
        m_movie.setPaused(false);
    else if (m_movie.state() == QMovie::NotRunning)
        m_movie.start();
    emit playingChanged(true);
}

void screencast::player::GifPlayback::pause()
{
    if (m_movie.state() == QMovie::Running)
        m_movie.setPaused(true);
    emit playingChanged(false);
}

void screencast::player::GifPlayback::seek(double seconds)
{
    const int last = m_movie.frameCount() - 1;
    const double step = pictureS();
    // The small addition makes up for rounding: at 0.1 s a picture, 0.3 / 0.1 comes out just below
    // 3 and would land on picture 2.
    const int frame = step > 0.0 ? std::clamp(int(std::floor(seconds / step + 1e-6)), 0, std::max(last, 0)) : 0;
    // Cleared before the jump, because onFrame runs during it and would otherwise report the end
    // as the position.
    m_atEnd = false;
    m_movie.jumpToFrame(frame);
}

void screencast::player::GifPlayback::onFrame(int frame)
{
    m_surface->setPicture(m_movie.currentImage());
    // A GIF loops; a preview ends on its last picture.
    if (frame == m_movie.frameCount() - 1 && m_movie.state() == QMovie::Running) {
        // Only a running movie ends here, so a jump to the last picture while paused reports that
        // picture's own time.
        m_movie.setPaused(true);
        m_atEnd = true;
        emit positionChanged(m_durationS);
        emit playingChanged(false);
        return;
    }
    emit positionChanged(positionS());
}
