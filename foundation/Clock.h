#pragma once

#include <QDateTime>

#include <functional>
#include <optional>

class QObject;

// The program's one reading of the current local time, for file-name stamps and ticks, and its one
// source of delays, so that tests can fix the time and make the waits pass without waiting. The
// log keeps its own clock.
namespace Clock {

QDateTime now();

// Runs call once ms from now on context's (the UI) thread, unless context is gone by then.
void singleShot(int ms, const QObject* context, std::function<void()> call);

// Tests only: now() returns at from here on; std::nullopt returns to the real clock. UI thread.
void setFixedNow(std::optional<QDateTime> at);

// Tests only: from here on the delays (singleShot, ClockTimer) wait on a virtual time that only
// advance() moves; false returns to real timers and forgets what still waits. UI thread.
void setVirtualTime(bool on);

// Whether the delays wait on the virtual time.
bool onVirtualTime();

// Tests only: moves the virtual time ms on, and runs each delay that falls due on the way in the
// order of its due time (equal times in the order they were set); the events that wait, and the
// deletions, run after each and at the end, as an event loop would run them meanwhile.
void advance(int ms);

} // namespace Clock
