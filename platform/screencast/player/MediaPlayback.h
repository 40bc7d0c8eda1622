#pragma once

#include "player/Playback.h"

#include <QMediaPlayer>
#include <QVideoProbe>

class QVideoWidget;

namespace screencast::player {

// A movie played by Qt Multimedia into a video widget.
class MediaPlayback final : public Playback {
    Q_OBJECT
public:
    // durationS comes from the file's own header: the media framework reports
    // none for some fragmented files until they have played.
    MediaPlayback(const QString& path, double durationS, QWidget* view);

    QWidget* surface() override;
    double durationS() const override { return m_durationS; }
    double positionS() const override;
    bool isPlaying() const override;
    void play() override;
    void pause() override;
    void seek(double seconds) override;

private:
    void onStatus(QMediaPlayer::MediaStatus status);
    void onError();

    QMediaPlayer m_player;
    // Tells when the first picture reaches the view.
    QVideoProbe m_firstPicture;
    QVideoWidget* m_surface;
    double m_durationS;
    bool m_loaded = false;
    bool m_pictureShown = false;
    bool m_played = false; // play() was called since the movie was loaded
    bool m_restarting = false; // within the fresh start of the first play
};

} // namespace screencast::player
