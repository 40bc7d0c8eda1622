#pragma once

#include "TaskStore.h"
#include "WallClockAlarm.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

// Decides when the stored tasks fire: looks at the clock when the alarm rings or the list changes,
// reports each start that came since the last look, and sets the alarm at the next start.
class TaskFiring : public QObject {
    Q_OBJECT
public:
    explicit TaskFiring(const TaskStore& store);

    // False when no alarm could be had from the system: then no task would ever fire.
    bool isValid() const { return m_alarm.isValid(); }

    // Reports the starts that came since the last look (taskDue). Called before each edit too, so
    // that a start already passed when its task was written never fires.
    void fireDueStarts();
    // Sets the alarm at the next start; after an edit, it may have moved.
    void rearm();
    // Keep the last start delivered with its task, so a renamed task does not fire the same start again.
    void taskRenamed(const QString& oldName, const QString& newName);
    void taskRemoved(const QString& name);

signals:
    void taskDue(const QString& name, const QString& recinfo);

private:
    const TaskStore& m_store;
    WallClockAlarm m_alarm;
    QDateTime m_lastEvaluation;
    QHash<QString, QDateTime> m_lastFired; // per task name, the last start delivered
};
