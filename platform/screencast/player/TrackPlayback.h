#pragma once

#include "player/Playback.h"
#include "player/TrackMix.h"

#include <QAudio>
#include <QIODevice>
#include <QStringList>
#include <QTimer>

#include <memory>

class QAudioOutput;

namespace screencast::player {

class WaveformSurface;

// The engine's audio tracks played together through the sound server, drawn
// as their waveform.
class TrackPlayback final : public Playback {
    Q_OBJECT
public:
    TrackPlayback(const QStringList& tracks, QWidget* view);
    ~TrackPlayback() override;

    QWidget* surface() override;
    double durationS() const override { return m_mix.durationS(); }
    double positionS() const override;
    bool isPlaying() const override { return m_playing; }
    void play() override;
    void pause() override;
    void seek(double seconds) override;

    // Track as in the list given; 0.0 to 1.0.
    void setVolume(int track, float volume) { m_mix.setVolume(track, volume); }

private:
    void load();
    void onOutputState(QAudio::State state);
    void onTick();
    void setPlaying(bool playing);
    double startedAtS() const;

    class MixDevice;
    TrackMix m_mix;
    std::unique_ptr<MixDevice> m_device;
    std::unique_ptr<QAudioOutput> m_output;
    WaveformSurface* m_surface;
    QTimer m_positionTimer;
    qint64 m_startFrame = 0; // where the output last started reading
    bool m_playing = false;
    // The tracks have all been handed to the output, which still plays what it holds.
    bool m_draining = false;
};

} // namespace screencast::player
