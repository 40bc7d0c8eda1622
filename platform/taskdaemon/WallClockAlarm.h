#pragma once

#include "FileDescriptor.h"

#include <QDateTime>
#include <QObject>
#include <QSocketNotifier>

#include <memory>

// Rings at a moment of the wall clock, however the clock gets there: by running, by a wake from
// sleep, or by being set. A set clock rings it at once, so that the caller looks again.
class WallClockAlarm : public QObject {
    Q_OBJECT
public:
    WallClockAlarm();

    // False when the system gave no timer; such an alarm never rings.
    bool isValid() const { return m_timer.isValid(); }
    // Rings at `at` (at once when it has passed); an invalid `at` silences the alarm. False with
    // errno set when the timer could not be set.
    bool setFor(const QDateTime& at);

signals:
    // The set moment came, or the clock was set (clockWasSet): either way, look at the clock again.
    void rang(bool clockWasSet);

private:
    void onReadable();

    FileDescriptor m_timer;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
