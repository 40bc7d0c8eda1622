#include "player/MediaPlayback.h"

#include "Log.h"

#include <QPalette>
#include <QUrl>
#include <QVideoWidget>

#include <cmath>

namespace {

// Often enough that the time and the timeline's marker move smoothly.
constexpr int PositionIntervalMs = 50;

} // namespace

screencast::player::MediaPlayback::MediaPlayback(const QString& path, double durationS, QWidget* view)
    : Playback(view)
    , m_surface(new QVideoWidget(view))
    , m_durationS(durationS)
{
    m_surface->setObjectName(QStringLiteral("playerSurface"));
    m_surface->setAspectRatioMode(Qt::KeepAspectRatio);
    // Black bars beside a picture of another shape, as every player shows them.
    QPalette black = m_surface->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_surface->setPalette(black);
    m_surface->setAutoFillBackground(true);
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_player.setVideoOutput(m_surface);
    m_player.setNotifyInterval(PositionIntervalMs);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaPlayback::onStatus);
    connect(&m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, &MediaPlayback::onError);
    // The fresh start of the first play passes through the stopped state at 0: not the viewer's.
    connect(&m_player, &QMediaPlayer::positionChanged, this, [this](qint64 positionMs) {
        if (!m_restarting)
            emit positionChanged(positionMs / 1000.0);
    });
    connect(&m_player, &QMediaPlayer::stateChanged, this, [this](QMediaPlayer::State state) {
        if (!m_restarting)
            emit playingChanged(state == QMediaPlayer::PlayingState);
    });
    if (m_firstPicture.setSource(&m_player)) {
        connect(&m_firstPicture, &QVideoProbe::videoFrameProbed, this, [this, path] {
            // Pictures probed before the probe let go may still be on their way.
            if (m_pictureShown)
                return;
            m_pictureShown = true;
            m_firstPicture.setSource(static_cast<QMediaObject*>(nullptr));
            Log("Screencast", 1, "first picture shown on %s", qUtf8Printable(path));
        });
    }
    m_player.setMedia(QUrl::fromLocalFile(path));
}

QWidget* screencast::player::MediaPlayback::surface()
{
    return m_surface;
}

double screencast::player::MediaPlayback::positionS() const
{
    return m_player.position() / 1000.0;
}

bool screencast::player::MediaPlayback::isPlaying() const
{
    return m_player.state() == QMediaPlayer::PlayingState;
}

void screencast::player::MediaPlayback::play()
{
    if (m_played) {
        m_player.play();
        return;
    }
    m_played = true;
    // The sound server's clock runs on while the loaded movie waits paused, and the first play
    // would then hold the picture for as long as it waited. Loading the movie again and playing
    // it at once from the position shown starts in a fraction of a second.
    const qint64 positionMs = m_player.position();
    m_restarting = true;
    m_player.setMedia(m_player.media());
    if (positionMs > 0)
        m_player.setPosition(positionMs);
    m_restarting = false;
    m_player.play();
}

void screencast::player::MediaPlayback::pause()
{
    m_player.pause();
}

void screencast::player::MediaPlayback::seek(double seconds)
{
    m_player.setPosition(qint64(std::llround(seconds * 1000.0)));
}

void screencast::player::MediaPlayback::onStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::InvalidMedia) {
        onError();
        return;
    }
    if (m_loaded || status != QMediaPlayer::LoadedMedia)
        return;
    m_loaded = true;
    // A file whose header gave no length: the framework's own is the best there is.
    if (m_durationS <= 0.0)
        m_durationS = m_player.duration() / 1000.0;
    // Paused, the first picture shows at once instead of a black view.
    m_player.pause();
    emit loaded();
}

void screencast::player::MediaPlayback::onError()
{
    // The framework reports a bad file both as an error and as a status: say it once.
    if (m_loaded)
        return;
    m_loaded = true;
    const QString reason = m_player.errorString();
    Log("Screencast", 2, "the player cannot play %s: %s",
        qUtf8Printable(m_player.media().request().url().toLocalFile()), qUtf8Printable(reason));
    emit failed(reason);
}
