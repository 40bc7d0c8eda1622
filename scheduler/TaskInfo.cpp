/*
 * Compares tasks and records member by member and converts the weekday mask to and from the
 * daemon's text.
 */
#include "TaskInfo.h"

#include "platform/taskdaemon/TaskDaemonConfig.h"

bool RecordInfo::operator==(const RecordInfo& other) const
{
    return recwhat == other.recwhat && stop == other.stop && date == other.date && length == other.length
        && loop == other.loop && nloop == other.nloop && completedtask == other.completedtask;
}

bool TaskInfo::operator==(const TaskInfo& other) const
{
    return name == other.name && enable == other.enable && repeat == other.repeat && week == other.week
        && date == other.date && recInfo == other.recInfo;
}

QString week2Str(short week)
{
    // Each day is one bit, and bits above 6 are dropped: a week of 65, bits 0 and 6, gives
    // "1,0,0,0,0,0,1".
    const auto day = [week](int bit) { return (week >> bit) & 1; };
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
        .arg(day(0))
        .arg(day(1))
        .arg(day(2))
        .arg(day(3))
        .arg(day(4))
        .arg(day(5))
        .arg(day(6));
}

short str2week(const QString& text)
{
    return short(TaskDaemonConfig::weekdayMask(text));
}
