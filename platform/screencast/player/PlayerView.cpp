/*
 * Connects a playback to the controls and holds the range that is kept. Clicks and drags arrive
 * from the controls and become calls on the playback; its reports of position and state return to
 * the controls. setPlayback has to come before any use of the playback, and m_ready, set once it
 * has loaded, holds back playing, seeking and trimming until then. While trimming, the handles'
 * times live in the time line, and m_kept changes only when the trim is accepted.
 */
#include "player/PlayerView.h"

#include "Log.h"
#include "player/Playback.h"
#include "player/PlayerControls.h"
#include "player/PlayerTimeline.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

// Positions reported this close to the kept range's end count as its end: the
// media framework reports times in whole milliseconds and pictures are 16 ms or more apart.
constexpr double EndToleranceS = 0.02;

} // namespace

screencast::player::PlayerView::PlayerView(QWidget* host)
    : QWidget(host)
    , m_controls(new PlayerControls(this))
{
    setObjectName(QStringLiteral("playerView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_controls);
    m_controls->setEnabled(false);
    setGeometry(host->rect());
    // A child widget does not follow its parent's size by itself, so the host's resize events are
    // watched.
    host->installEventFilter(this);
    // A child added to a host that is already visible stays hidden until it is shown.
    show();
}

void screencast::player::PlayerView::setPlayback(Playback* playback)
{
    m_playback = playback;
    // The surface goes above the controls and takes all the spare height. The cast holds because
    // the constructor installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_playback->surface(), 1);
    connect(m_playback, &Playback::loaded, this, &PlayerView::onLoaded);
    // The reason is not passed on. The view stays not ready and its controls disabled.
    connect(m_playback, &Playback::failed, this, [this] { emit statusChanged(AVPlayerItemStatus_Failed); });
    connect(m_playback, &Playback::positionChanged, this, &PlayerView::onPosition);
    connect(m_playback, &Playback::playingChanged, m_controls, &PlayerControls::setPlaying);
    connect(m_controls, &PlayerControls::playToggled, this, &PlayerView::togglePlay);
    connect(m_controls, &PlayerControls::trimAccepted, this, &PlayerView::acceptTrim);
    connect(m_controls, &PlayerControls::trimCancelled, this, &PlayerView::cancelTrim);
    PlayerTimeline* timeline = m_controls->timeline();
    connect(timeline, &PlayerTimeline::seekRequested, this, &PlayerView::seek);
    connect(timeline, &PlayerTimeline::beginMoved, this, &PlayerView::showPictureAt);
    connect(timeline, &PlayerTimeline::endMoved, this, &PlayerView::showPictureAt);
}

void screencast::player::PlayerView::reportTo(CAVPlayerCallback* callback)
{
    if (!callback)
        return;
    // The callback is not owned and must outlive this view, whose end removes the connections.
    // Statuses are not repeated, so one connected after loading misses the ready status.
    connect(this, &PlayerView::statusChanged, this,
        [callback](AVPlayerItemStatus status) { callback->OnStatueChanged(status); });
    connect(this, &PlayerView::trimAccepted, this,
        [callback](double beginS, double endS) { callback->OnTrimOK(beginS, endS); });
    connect(this, &PlayerView::trimCancelled, this, [callback] { callback->OnTrimCancel(); });
}

bool screencast::player::PlayerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is only observed; the host still handles it.
    return false;
}

void screencast::player::PlayerView::onLoaded()
{
    // Everything is set before the signal goes out, so a receiver may start playing or trimming
    // from within it.
    m_ready = true;
    m_kept = { 0.0, m_playback->durationS() };
    m_controls->setDuration(m_playback->durationS());
    m_controls->setEnabled(true);
    Log("Screencast", 1, "player ready: %.3f s", m_playback->durationS());
    emit statusChanged(AVPlayerItemStatus_ReadyToPlay);
}

void screencast::player::PlayerView::setControlsStyle(contralsStyle style)
{
    m_controls->setVisible(style != contralsStyle_None);
}

bool screencast::player::PlayerView::beginTrimming()
{
    if (!m_ready)
        return false;
    // Asking again while trimming succeeds and leaves the handles where the user put them.
    if (m_trimming)
        return true;
    m_trimming = true;
    pause();
    PlayerTimeline* timeline = m_controls->timeline();
    timeline->setEnd(m_kept.endS);
    timeline->setBegin(m_kept.beginS);
    m_controls->setTrimming(true);
    return true;
}

bool screencast::player::PlayerView::setTrimBegin(double seconds)
{
    if (!m_trimming || seconds < 0.0 || seconds > m_playback->durationS())
        return false;
    // True does not mean the exact time was taken: with the end at 5.0 s, 4.95 is accepted but the
    // handle stops at 4.9.
    m_controls->timeline()->setBegin(seconds);
    m_controls->showTrimTimes();
    return true;
}

bool screencast::player::PlayerView::setTrimEnd(double seconds)
{
    if (!m_trimming || seconds < 0.0 || seconds > m_playback->durationS())
        return false;
    m_controls->timeline()->setEnd(seconds);
    m_controls->showTrimTimes();
    return true;
}

void screencast::player::PlayerView::acceptTrim()
{
    const PlayerTimeline* timeline = m_controls->timeline();
    // Taken from the handles first, so that the seek, the log and the signal all use the accepted
    // range.
    m_kept = { timeline->begin(), timeline->end() };
    endTrimming();
    seek(m_kept.beginS);
    Log("Screencast", 1, "trim kept %.3f s to %.3f s", m_kept.beginS, m_kept.endS);
    emit trimAccepted(m_kept.beginS, m_kept.endS);
}

void screencast::player::PlayerView::cancelTrim()
{
    // The range kept before this trimming stays.
    endTrimming();
    emit trimCancelled();
}

void screencast::player::PlayerView::endTrimming()
{
    m_trimming = false;
    m_controls->setTrimming(false);
}

void screencast::player::PlayerView::togglePlay()
{
    // Asks the playback itself, so the choice does not depend on what the button shows.
    if (m_playback->isPlaying())
        pause();
    else
        play();
}

void screencast::player::PlayerView::play()
{
    if (!m_ready)
        return;
    // Playing starts over at the kept range once it has been played to its end.
    const double positionS = m_playback->positionS();
    // With 2.0 to 5.0 s kept, playing from 1.0 or from 4.99 starts at 2.0. While trimming this is
    // still the range accepted earlier, not the handles.
    if (positionS < m_kept.beginS || positionS >= m_kept.endS - EndToleranceS)
        m_playback->seek(m_kept.beginS);
    m_playback->play();
}

void screencast::player::PlayerView::pause()
{
    m_playback->pause();
}

void screencast::player::PlayerView::seek(double seconds)
{
    if (!m_ready)
        return;
    m_playback->seek(seconds);
    // Moves the marker at once instead of waiting for the playback to report the new position.
    m_controls->setPosition(seconds);
}

void screencast::player::PlayerView::showPictureAt(double seconds)
{
    // Paused so that the picture stays on the handle's time while it is dragged.
    pause();
    seek(seconds);
}

void screencast::player::PlayerView::onPosition(double seconds)
{
    m_controls->setPosition(seconds);
    // With the end at 5.0 s, a report of 4.985 while playing stops playback and one of 4.97 does
    // not. Trimming lets it run on, so the user can see past the old range.
    if (m_trimming || !m_playback->isPlaying() || seconds < m_kept.endS - EndToleranceS)
        return;
    // Stopped where the kept part ends, however late the news of passing it came.
    m_playback->pause();
    seek(m_kept.endS);
}
