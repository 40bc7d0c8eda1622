#pragma once

#include "player/MovieClock.h"
#include "player/Playback.h"
#include "player/SoundQueue.h"

#include <QSize>
#include <QThread>
#include <QTimer>

#include <memory>

namespace screencast::player {

class MovieReader;
class MovieSound;
class MovieSurface;

// A movie played by the program itself: a reader on a thread of its own opens
// and decodes the file, the pictures are painted into a widget of ours, and the
// sound plays through the sound server. The pictures follow the sound as it is
// heard, or the steady clock when there is no sound to hear.
class MoviePlayback final : public Playback {
    Q_OBJECT
public:
    MoviePlayback(const QString& path, QWidget* view);
    ~MoviePlayback() override;

    QWidget* surface() override;
    double durationS() const override { return m_durationS; }
    double positionS() const override;
    bool isPlaying() const override { return m_playing; }
    void play() override;
    void pause() override;
    void seek(double seconds) override;

private:
    void onOpened(double durationS, QSize pictureSize, bool hasSound);
    void onResized(QSize size);
    void onTick();
    // The reader plays from m_positionS, with the clock and the sound.
    void startPlaying();
    void showPosition();

    const QString m_path;
    MovieClock m_clock;
    SoundQueue m_soundQueue;
    MovieSurface* m_surface;
    std::unique_ptr<MovieSound> m_sound;
    QThread m_thread;
    // Lives on m_thread, which deletes it as it ends.
    MovieReader* m_reader;
    QTimer m_positionTimer;
    QSize m_pictureSize;
    double m_durationS = 0.0;
    double m_positionS = 0.0; // while paused
    bool m_loaded = false;
    bool m_hasSound = false;
    bool m_playing = false;
};

} // namespace screencast::player
