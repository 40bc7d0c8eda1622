#pragma once

#include "player/Playback.h"

#include <QMovie>

namespace screencast {
class PictureSurface;
}

namespace screencast::player {

// A GIF played picture by picture at its own pace; the media framework plays
// GIFs at the wrong speed.
class GifPlayback final : public Playback {
    Q_OBJECT
public:
    // durationS is the sum of the file's picture delays.
    GifPlayback(const QString& path, double durationS, QWidget* view);

    QWidget* surface() override;
    double durationS() const override { return m_durationS; }
    double positionS() const override;
    bool isPlaying() const override;
    void play() override;
    void pause() override;
    void seek(double seconds) override;

private:
    void load();
    void onFrame(int frame);
    double pictureS() const;

    QMovie m_movie;
    PictureSurface* m_surface;
    const double m_durationS;
    bool m_atEnd = false;
};

} // namespace screencast::player
