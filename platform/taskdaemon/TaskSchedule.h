#pragma once

#include "StoredTask.h"

#include <QDateTime>

// When tasks start, as pure functions of the task and the clock readings, so that every rule can be
// checked without waiting for it.
namespace TaskSchedule {

// A start found this late is still fired; a later one is skipped rather than fired late.
constexpr qint64 lateStartLimitMs = 5000;

// The first start of the task strictly after `after`; invalid when it never starts again (disabled,
// a one-time start already past, no weekday chosen, a malformed date text).
QDateTime nextStart(const StoredTask& task, const QDateTime& after);

// What one look at the clock makes of a task. Both are invalid when nothing is due.
struct StartDecision {
    QDateTime fire; // the start to deliver now
    QDateTime missed; // the earliest start that passed too long ago to be delivered
};

// Looks at the task's starts in (lastEvaluation, now]. The latest one at most lateStartLimitMs old
// fires; older ones are missed. A start at or before lastFired, the last start delivered, never fires
// again, even when the clock was set back since.
StartDecision decideStart(
    const StoredTask& task, const QDateTime& lastEvaluation, const QDateTime& lastFired, const QDateTime& now);

} // namespace TaskSchedule
