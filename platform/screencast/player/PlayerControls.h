#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace screencast::player {

class PlayerTimeline;

// The controls under a player's picture: play and pause, the time line and the
// time, and while trimming the times of both handles with OK and Cancel.
class PlayerControls final : public QWidget {
    Q_OBJECT
public:
    explicit PlayerControls(QWidget* parent = nullptr);

    PlayerTimeline* timeline() const { return m_timeline; }
    void setDuration(double seconds);
    void setPosition(double seconds);
    void setPlaying(bool playing);
    void setTrimming(bool trimming);
    // Shows the handles' times; the time line holds the handles themselves.
    void showTrimTimes();

    // "00:01:02.345": the way the preview writes its times.
    static QString timeText(double seconds);

signals:
    void playToggled();
    void trimAccepted();
    void trimCancelled();

private:
    QToolButton* m_play;
    PlayerTimeline* m_timeline;
    QLabel* m_time;
    QWidget* m_trimRow;
    QLabel* m_beginTime;
    QLabel* m_endTime;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    double m_durationS = 0.0;
};

} // namespace screencast::player
