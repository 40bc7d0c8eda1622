#pragma once

#include "engine/ScreenCast.h"

#include <QPointer>
#include <QStringList>

namespace screencast::player {

class PlayerView;
class TrackPlayback;

// The engine's last audio recording played inside the program's widget and
// trimmed there; the range kept is what the converter writes.
class AudioPlayer final : public CAudioPlayerObject {
public:
    // Null without a view or without a recording to play.
    static AudioPlayer* create(CAVPlayerCallback* callback, QWidget* view);

    void release() override;
    int beginTrimming() override;
    int setTrimBegin(double seconds) override;
    int setTrimEnd(double seconds) override;
    void seek(double seconds) override;
    void pause() override;
    void resume() override;
    void setVolume(int source, float volume) override;

private:
    AudioPlayer(QStringList tracks, PlayerView* view, TrackPlayback* playback);
    ~AudioPlayer() override;

    const QStringList m_tracks;
    // Both belong to the program's widget; they may be gone before this object.
    QPointer<PlayerView> m_view;
    QPointer<TrackPlayback> m_playback;
};

} // namespace screencast::player
