#pragma once

#include "core/KeptRange.h"
#include "engine/EngineCallbacks.h"

#include <QWidget>

namespace screencast::player {

class Playback;
class PlayerControls;

// A player inside the program's widget: what plays above, the controls below,
// filling the widget as it resizes. Trimming keeps a range; playback stays
// within it once it is accepted.
class PlayerView final : public QWidget {
    Q_OBJECT
public:
    // A child of host, filling it.
    explicit PlayerView(QWidget* host);
    // Once: what plays, made with this view as its parent.
    void setPlayback(Playback* playback);
    // The signals below also reach the engine's callback, on the UI thread.
    void reportTo(CAVPlayerCallback* callback);

    bool isReady() const { return m_ready; }
    // False until the playback is ready.
    bool beginTrimming();
    // False outside trimming or outside the recording.
    bool setTrimBegin(double seconds);
    bool setTrimEnd(double seconds);
    void setControlsStyle(contralsStyle style);
    void play();
    void pause();
    void seek(double seconds);
    KeptRange keptRange() const { return m_kept; }

signals:
    void statusChanged(AVPlayerItemStatus status);
    void trimAccepted(double beginS, double endS);
    void trimCancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onLoaded();
    void onPosition(double seconds);
    void togglePlay();
    void showPictureAt(double seconds);
    void acceptTrim();
    void cancelTrim();
    void endTrimming();

    Playback* m_playback = nullptr;
    PlayerControls* const m_controls;
    KeptRange m_kept;
    bool m_ready = false;
    bool m_trimming = false;
};

} // namespace screencast::player
