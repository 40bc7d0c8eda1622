/*
 * Puts a player for the recorded audio tracks into the caller's widget and forwards the program's
 * calls to it. create() builds the view and its playback, ties them together and has each accepted
 * trim stored in AudioRecordFiles. The later calls go through guarded pointers, so once the view
 * is gone they do nothing or return -1.
 */
#include "player/AudioPlayer.h"

#include "Log.h"
#include "audio/AudioRecordFiles.h"
#include "player/PlayerView.h"
#include "player/TrackPlayback.h"

namespace AudioRecordFiles = screencast::audio::AudioRecordFiles;

screencast::player::AudioPlayer* screencast::player::AudioPlayer::create(CAVPlayerCallback* callback, QWidget* view)
{
    const QStringList tracks = AudioRecordFiles::Tracks();
    if (!view || tracks.isEmpty()) {
        Log("Screencast", 2, "no audio player: %s", view ? "no audio recording is there" : "no view to play it in");
        return nullptr;
    }
    // A range kept in an earlier preview of the recording is not what this one shows.
    AudioRecordFiles::ForgetKeptRange();
    auto* playerView = new PlayerView(view);
    auto* playback = new TrackPlayback(tracks, playerView);
    playerView->setPlayback(playback);
    playerView->reportTo(callback);
    // The converter writes what the user kept here.
    QObject::connect(playerView, &PlayerView::trimAccepted, playerView, [](double beginS, double endS) {
        // The view is the connection's context, so the link lasts as long as the view and needs
        // nothing from the AudioPlayer.
        AudioRecordFiles::SetKeptRange({ beginS, endS });
    });
    Log("Screencast", 1, "audio player opened on %d track(s)", int(tracks.size()));
    return new AudioPlayer(tracks, playerView, playback);
}

screencast::player::AudioPlayer::AudioPlayer(QStringList tracks, PlayerView* view, TrackPlayback* playback)
    : m_tracks(std::move(tracks))
    , m_view(view)
    , m_playback(playback)
{
}

screencast::player::AudioPlayer::~AudioPlayer()
{
    // If the widget already destroyed the view, data() is null and the delete does nothing.
    delete m_view.data();
}

void screencast::player::AudioPlayer::release()
{
    // The destructor is private, so this is how a caller ends the object; its pointer is dead
    // afterwards.
    delete this;
}

int screencast::player::AudioPlayer::beginTrimming()
{
    // A view that is gone and a view that refuses both give -1.
    return m_view && m_view->beginTrimming() ? 0 : -1;
}

int screencast::player::AudioPlayer::setTrimBegin(double seconds)
{
    return m_view && m_view->setTrimBegin(seconds) ? 0 : -1;
}

int screencast::player::AudioPlayer::setTrimEnd(double seconds)
{
    return m_view && m_view->setTrimEnd(seconds) ? 0 : -1;
}

void screencast::player::AudioPlayer::seek(double seconds)
{
    if (m_view)
        m_view->seek(seconds);
}

void screencast::player::AudioPlayer::pause()
{
    if (m_view)
        m_view->pause();
}

void screencast::player::AudioPlayer::resume()
{
    if (m_view)
        m_view->play();
}

void screencast::player::AudioPlayer::setVolume(int source, float volume)
{
    // Sources are numbered as the recording's tracks are kept: 0 system sound, 1 microphone.
    const QString path = source == 0 ? AudioRecordFiles::SystemSoundPath() : AudioRecordFiles::MicrophonePath();
    // The playback counts tracks by their place in m_tracks, not by source: if only the
    // microphone's path is listed, source 1 is track 0. A source without a track gives -1 and is
    // ignored.
    const int track = int(m_tracks.indexOf(path));
    if (m_playback && track >= 0)
        m_playback->setVolume(track, volume);
}
