#pragma once

#include <QObject>

class QWidget;

namespace screencast::player {

// One way of playing a file: its picture or sound, a position and a length.
// The player's controls and trimming work the same on each of them.
class Playback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The widget that shows what plays; the player lays it out above its controls.
    virtual QWidget* surface() = 0;
    virtual double durationS() const = 0;
    virtual double positionS() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;

signals:
    // Once, when the file can be played (durationS() holds) or when it cannot.
    void loaded();
    void failed(const QString& reason);
    void positionChanged(double seconds);
    void playingChanged(bool playing);
};

} // namespace screencast::player
