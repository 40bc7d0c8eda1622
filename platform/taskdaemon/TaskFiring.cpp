/*
 * Turns rings of the alarm into taskDue signals, one for each start that is to be delivered. A
 * ring first runs fireDueStarts(), which judges every task against the time since the previous
 * look, and then rearm(), which sets the alarm at the earliest start to come. The constructor sets
 * no alarm, so nothing rings until rearm() is first called from outside.
 */
#include "TaskFiring.h"

#include "Log.h"
#include "TaskSchedule.h"

#include <QVector>

#include <cerrno>
#include <cstring>

namespace {
const char* const logTag = "TaskDaemon";

QByteArray logTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss t")).toUtf8();
}
} // namespace

TaskFiring::TaskFiring(const TaskStore& store)
    : m_store(store)
    , m_lastEvaluation(QDateTime::currentDateTime())
{
    connect(&m_alarm, &WallClockAlarm::rang, this, [this](bool clockWasSet) {
        if (clockWasSet)
            Log(logTag, 1, "the clock was set; looking at the tasks again");
        fireDueStarts();
        rearm();
    });
}

void TaskFiring::fireDueStarts()
{
    // One reading serves every task and becomes the next look's lower bound, so no start falls
    // between two looks.
    const QDateTime now = QDateTime::currentDateTime();
    QVector<StoredTask> due;
    for (const StoredTask& task : m_store.tasks()) {
        const TaskSchedule::StartDecision decision
            = TaskSchedule::decideStart(task, m_lastEvaluation, m_lastFired.value(task.name), now);
        if (decision.missed.isValid()) {
            Log(logTag, 1, "task '%s' missed its start %s (found %lld s late); not fired late",
                qUtf8Printable(task.name), logTime(decision.missed).constData(),
                static_cast<long long>(decision.missed.secsTo(now)));
        }
        if (decision.fire.isValid()) {
            Log(logTag, 1, "task '%s' fires for its start %s", qUtf8Printable(task.name),
                logTime(decision.fire).constData());
            m_lastFired.insert(task.name, decision.fire);
            due.append(task);
        }
    }
    // This moves back with a clock set back, and m_lastFired then prevents a repeat: after a 10:00
    // start and a clock set to 09:30, the next window still begins at 10:00.
    m_lastEvaluation = now;
    // Signals go out only after the loop, from copies, so a receiver finds the records already
    // updated.
    for (const StoredTask& task : qAsConst(due))
        emit taskDue(task.name, task.recinfo);
}

void TaskFiring::taskRenamed(const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return;
    const QDateTime lastFired = m_lastFired.take(oldName);
    // A record left by another task of the new name must not hold back the renamed one.
    m_lastFired.remove(newName);
    if (lastFired.isValid())
        m_lastFired.insert(newName, lastFired);
}

void TaskFiring::taskRemoved(const QString& name)
{
    m_lastFired.remove(name);
}

void TaskFiring::rearm()
{
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime earliest;
    const StoredTask* earliestTask = nullptr;
    for (const StoredTask& task : m_store.tasks()) {
        // After the clock went back, a start already delivered lies ahead again: look past it.
        const QDateTime lastFired = m_lastFired.value(task.name);
        const QDateTime start = TaskSchedule::nextStart(task, lastFired.isValid() && lastFired > now ? lastFired : now);
        // On a tie the first task in the list is only the one logged; the ring looks at them all.
        if (start.isValid() && (!earliest.isValid() || start < earliest)) {
            earliest = start;
            earliestTask = &task;
        }
    }
    if (!m_alarm.setFor(earliest)) {
        Log(logTag, 2, "cannot set the alarm for the next start: %s", std::strerror(errno));
        return;
    }
    if (earliestTask)
        Log(logTag, 1, "next start: task '%s' at %s", qUtf8Printable(earliestTask->name),
            logTime(earliest).constData());
    else
        Log(logTag, 1, "no task starts in the future");
}
