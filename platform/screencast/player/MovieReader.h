#pragma once

#include "camera/PictureScaler.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

namespace screencast::player {

class MovieClock;
class MoviePictures;
class MovieSoundReader;
class SoundQueue;

// Reads a movie file on a thread of its own: opens it, shows the picture at a
// position, and while the movie plays shows each picture when the clock
// reaches it and keeps the sound queued ahead of the output. Its work is asked
// for with requests: a request overtaken by a later one is dropped, so a drag
// of the timeline shows where it ends, and a pause stops the playing.
class MovieReader final : public QObject {
    Q_OBJECT
public:
    // area: where the pictures are shown, in device pixels.
    MovieReader(QString path, const MovieClock& clock, SoundQueue& sound, QSize area);
    ~MovieReader() override;

    // The size a picture of size is shown at in area: scaled down to fit, never up.
    static QSize pictureSizeIn(QSize size, QSize area);

    // From any thread.
    void setArea(QSize area);
    // A number for the next request; every request before it is dropped.
    quint64 newRequest() { return ++m_lastRequest; }
    // An open under way gives up, also while it waits for the disk.
    void cancel() { m_cancelled = true; }

    // On the reader's thread. Opens the file and shows its first picture.
    void open();
    void show(quint64 request, double positionS);
    // Plays on from positionS, where the clock starts and the sound queue was reset; the sound
    // is queued only withSound (an output takes it).
    void play(quint64 request, double positionS, bool withSound);

signals:
    void opened(double durationS, QSize pictureSize, bool hasSound);
    void failed(const QString& reason);
    void pictureReady(const QImage& picture);

private:
    void onTick();
    void showPicture(const AVFrame* frame);
    bool isCurrent(quint64 request) const { return request == m_lastRequest; }

    const QString m_path;
    const MovieClock& m_clock;
    SoundQueue& m_sound;
    std::atomic<bool> m_cancelled { false };
    std::atomic<quint64> m_lastRequest { 0 };
    mutable QMutex m_areaMutex;
    QSize m_area;
    std::unique_ptr<MoviePictures> m_pictures;
    std::unique_ptr<MovieSoundReader> m_soundReader;
    camera::PictureScaler m_scaler { AV_PIX_FMT_BGR0, SWS_BILINEAR, "preview" };
    QTimer m_tick;
    quint64 m_playing = 0; // the request that plays; 0 when none
    bool m_playingSound = false;
};

} // namespace screencast::player
