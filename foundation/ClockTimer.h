#pragma once

#include <QObject>
#include <QTimer>

// A repeating timer on the program's clock: real in the program, on the virtual time in tests that
// set it (see Clock::setVirtualTime).
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(QObject* parent = nullptr);

    // Qt::PreciseTimer keeps each step on time; the default lets a step fire a little early.
    void setTimerType(Qt::TimerType type) { m_real.setTimerType(type); }
    // Restarts: the first timeout comes intervalMs from now.
    void start(int intervalMs);
    void stop();
    bool isActive() const { return m_active; }

signals:
    void timeout();

private:
    void armVirtual(int intervalMs);

    QTimer m_real;
    bool m_active = false;
    // Tells a virtual step set before the last start or stop from the current one.
    quint64 m_generation = 0;
};
