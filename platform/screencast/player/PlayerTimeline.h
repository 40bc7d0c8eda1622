#pragma once

#include <QWidget>

namespace screencast::player {

// The time line under a player: where playback is, and while trimming the two
// handles that mark the part to keep. Clicking or dragging elsewhere seeks.
class PlayerTimeline final : public QWidget {
    Q_OBJECT
public:
    // The kept part is never shorter than this, so a trim always keeps a picture.
    static constexpr double MinimumKeptS = 0.1;

    explicit PlayerTimeline(QWidget* parent = nullptr);

    void setDuration(double seconds);
    void setPosition(double seconds);
    void setTrimming(bool trimming);
    // Clamped to the duration and to each other; returns the value taken.
    double setBegin(double seconds);
    double setEnd(double seconds);
    double begin() const { return m_beginS; }
    double end() const { return m_endS; }

    QSize sizeHint() const override;

signals:
    void seekRequested(double seconds);
    // A handle was dragged to a new time.
    void beginMoved(double seconds);
    void endMoved(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Seek, Begin, End };

    QRect groove() const;
    int xOf(double seconds) const;
    double secondsAt(int x) const;
    void dragTo(int x);

    double m_durationS = 0.0;
    double m_positionS = 0.0;
    double m_beginS = 0.0;
    double m_endS = 0.0;
    bool m_trimming = false;
    Drag m_drag = Drag::None;
};

} // namespace screencast::player
