#include "TaskSchedule.h"

#include "TaskDaemonConfig.h"

#include <algorithm>
#include <optional>

namespace TaskSchedule {

namespace {

constexpr qint64 secondsPerDay = 24 * 60 * 60;

// A local date and time as written in a task, not yet placed on the time line.
struct WallClockTime {
    QDate day;
    QTime time;
};

std::optional<WallClockTime> parseStartText(const QString& text)
{
    // "MM-dd-yyyy hh:mm:ss", nothing more and nothing less.
    if (text.size() != 19 || text.at(10) != QLatin1Char(' '))
        return std::nullopt;
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("MM-dd-yyyy"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return WallClockTime { day, time };
}

qint64 localOffsetAt(qint64 epochSeconds)
{
    return QDateTime::fromSecsSinceEpoch(epochSeconds, Qt::LocalTime).offsetFromUtc();
}

// Places a local date and time on the time line. Where daylight saving time repeats an hour, the
// first of the two moments is taken, so a start in that hour comes once. Where it skips an hour,
// the start comes at the first moment after the gap: the recording the user asked for that day
// still happens, as close to the asked time as the clock allows.
QDateTime startInstant(const WallClockTime& wall)
{
    // The reading as if it were UTC; the instant is this minus the offset in force at that instant.
    const qint64 reading = QDateTime(wall.day, wall.time, Qt::UTC).toSecsSinceEpoch();
    // A day either side lies outside any transition near the reading, so these are the offsets before
    // and after it.
    const qint64 offsetBefore = localOffsetAt(reading - secondsPerDay);
    const qint64 offsetAfter = localOffsetAt(reading + secondsPerDay);

    std::optional<qint64> earliest;
    for (const qint64 offset : { offsetBefore, offsetAfter }) {
        const qint64 instant = reading - offset;
        if (localOffsetAt(instant) == offset && (!earliest || instant < *earliest))
            earliest = instant;
    }
    if (earliest)
        return QDateTime::fromSecsSinceEpoch(*earliest, Qt::LocalTime);

    // In a gap: the transition lies between the two candidates; find its first second.
    qint64 beforeGap = std::min(reading - offsetBefore, reading - offsetAfter);
    qint64 afterGap = std::max(reading - offsetBefore, reading - offsetAfter);
    const qint64 offsetPastGap = localOffsetAt(afterGap);
    while (afterGap - beforeGap > 1) {
        const qint64 middle = beforeGap + (afterGap - beforeGap) / 2;
        if (localOffsetAt(middle) == offsetPastGap)
            afterGap = middle;
        else
            beforeGap = middle;
    }
    return QDateTime::fromSecsSinceEpoch(afterGap, Qt::LocalTime);
}

bool isChosenWeekday(int mask, const QDate& day)
{
    // Qt counts Monday 1 to Sunday 7; the mask starts at Sunday.
    return mask & (1 << (day.dayOfWeek() % 7));
}

} // namespace

QDateTime nextStart(const StoredTask& task, const QDateTime& after)
{
    if (!task.enable)
        return {};
    const std::optional<WallClockTime> start = parseStartText(task.date);
    if (!start)
        return {};
    if (!task.repeat) {
        const QDateTime once = startInstant(*start);
        return once > after ? once : QDateTime();
    }

    // A repeating task keeps only the time of day of its date: the program shows nothing else of it.
    const int mask = TaskDaemonConfig::weekdayMask(task.week);
    if (mask == 0)
        return {};
    // From the day before (an earlier start that day may still lie after `after` across a transition)
    // through a full week past the day after.
    const QDate afterDay = after.toLocalTime().date();
    for (QDate day = afterDay.addDays(-1); day <= afterDay.addDays(8); day = day.addDays(1)) {
        if (!isChosenWeekday(mask, day))
            continue;
        const QDateTime candidate = startInstant({ day, start->time });
        if (candidate > after)
            return candidate;
    }
    return {};
}

StartDecision decideStart(
    const StoredTask& task, const QDateTime& lastEvaluation, const QDateTime& lastFired, const QDateTime& now)
{
    const QDateTime windowStart = lastFired.isValid() && lastFired > lastEvaluation ? lastFired : lastEvaluation;
    const QDateTime first = nextStart(task, windowStart);
    if (!first.isValid() || first > now)
        return {};

    // Starts are whole seconds and at least a day apart, so at most one lies within the limit.
    const QDateTime oldestOnTime = now.addMSecs(-lateStartLimitMs - 1);
    const QDateTime recent = nextStart(task, std::max(windowStart, oldestOnTime));
    StartDecision decision;
    if (recent.isValid() && recent <= now)
        decision.fire = recent;
    if (first != decision.fire)
        decision.missed = first;
    return decision;
}

} // namespace TaskSchedule
