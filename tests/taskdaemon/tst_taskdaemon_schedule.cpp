/*
 * Checks when a stored task starts, in three table-driven tests: the weekday text read into a bit
 * mask, the next start strictly after a given instant, and the choice to fire a start or to count
 * it as missed. Qt Test calls a _data function first and then runs the function of the same name
 * for each of its rows. The time zone is set before the first test, since task dates are
 * wall-clock text without an offset. An invalid QDateTime stands for no start.
 */
#include "TaskDaemonConfig.h"
#include "TaskSchedule.h"

#include <QtTest>

#include <ctime>

Q_DECLARE_METATYPE(StoredTask)

using TaskDaemonConfig::weekdayMask;
using TaskSchedule::decideStart;
using TaskSchedule::nextStart;

namespace {
// An instant written with its offset, so that a time in a repeated hour is unambiguous.
QDateTime at(const char* iso)
{
    // Empty text gives an invalid QDateTime, which the tables use for no start. Two invalid values
    // compare equal, so such rows need no branch of their own.
    return iso[0] ? QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate) : QDateTime();
}

QString describe(const QDateTime& time)
{
    // A local time prints in ISO form without its offset, so both 02:30s of the repeated hour
    // would look alike. Converted to a fixed offset first, they read 02:30:00+02:00 and
    // 02:30:00+01:00.
    return time.isValid() ? time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate) : QStringLiteral("never");
}

StoredTask task(bool enable, bool repeat, const char* week, const char* date)
{
    return { QStringLiteral("task"), enable, repeat, QString::fromUtf8(week), QString::fromUtf8(date),
        QStringLiteral("{}") };
}
} // namespace

class TestTaskSchedule : public QObject {
    Q_OBJECT

private slots:
    // Central Europe, written as a rule so no time zone database is needed: summer time from the
    // last Sunday of March 02:00 to the last Sunday of October 03:00.
    void initTestCase()
    {
        // In this notation the sign is reversed: CET-1 is one hour ahead of UTC. It has to be set
        // before local times are computed, and tzset makes the C library read the changed
        // variable.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }

    void weekdayText_data()
    {
        QTest::addColumn<QString>("week");
        QTest::addColumn<int>("mask");
        // The first part is Sunday and sets bit 0, the last is Saturday and sets bit 6: parts 1
        // and 3 give 0x02 + 0x08 = 0x0a.
        QTest::newRow("Monday and Wednesday") << "0,1,0,1,0,0,0" << 0x0a;
        QTest::newRow("Sunday and Saturday") << "1,0,0,0,0,0,1" << 0x41;
        QTest::newRow("no day") << "0,0,0,0,0,0,0" << 0;
        QTest::newRow("empty is every day") << "" << 0x7f;
        // Fewer than seven parts count as no choice made, not as no day chosen, so six zeros give
        // 0x7f while seven give 0.
        QTest::newRow("six parts are every day") << "0,0,0,0,0,0" << 0x7f;
        QTest::newRow("parts after the seventh ignored") << "1,0,0,0,0,0,0,1" << 0x01;
        QTest::newRow("empty parts kept in place") << ",1,,,,,1" << 0x42;
        // Part 2 has a leading blank and part 6 is a word, so bits 2 and 6 stay clear: 0x7f - 0x04
        // - 0x40 = 0x3b.
        QTest::newRow("only an exact 1 counts") << "1,1, 1,1,1,1,true" << 0x3b;
    }
    void weekdayText()
    {
        QFETCH(QString, week);
        QFETCH(int, mask);
        QCOMPARE(weekdayMask(week), mask);
    }

    void nextStartTable_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("expected");
        const auto row = [](const char* name, bool enable, bool repeat, const char* week, const char* date,
                             const char* after, const char* expected) {
            QTest::newRow(name) << enable << repeat << QString::fromUtf8(week) << QString::fromUtf8(date) << at(after)
                                << at(expected);
        };
        // 2026-06-10 is a Wednesday.
        const char* wednesdayNoon = "2026-06-10T12:00:00+02:00";
        const char* never = "";

        row("one-time ahead", true, false, "", "06-10-2026 14:00:00", wednesdayNoon, "2026-06-10T14:00:00+02:00");
        row("one-time passed", true, false, "", "06-10-2026 11:59:59", wednesdayNoon, never);
        // The next start is strictly later than the given instant, so a start at exactly noon is
        // not returned at noon.
        row("one-time exactly now is not after", true, false, "", "06-10-2026 12:00:00", wednesdayNoon, never);
        row("one-time ignores weekdays", true, false, "0,0,0,0,0,0,0", "06-11-2026 08:00:00", wednesdayNoon,
            "2026-06-11T08:00:00+02:00");
        row("one-time disabled", false, false, "", "06-10-2026 14:00:00", wednesdayNoon, never);
        row("one-time next year", true, false, "", "01-02-2027 00:00:00", wednesdayNoon, "2027-01-02T00:00:00+01:00");
        // The rows down to the empty date fix the format: two-digit month, day, hour, minute and
        // second, month first, so 10-06 is October 6. A text that differs, even by a trailing
        // blank, gives no start.
        row("short date", true, false, "", "6-10-2026 14:00:00", wednesdayNoon, never);
        row("no seconds", true, false, "", "06-10-2026 14:00", wednesdayNoon, never);
        row("month comes first", true, false, "", "10-06-2026 14:00:00", wednesdayNoon, "2026-10-06T14:00:00+02:00");
        row("no such day", true, false, "", "02-30-2026 14:00:00", wednesdayNoon, never);
        row("hour 24", true, false, "", "06-10-2026 24:00:00", wednesdayNoon, never);
        row("slashes", true, false, "", "06/10/2026 14:00:00", wednesdayNoon, never);
        row("ISO separator", true, false, "", "06-10-2026T14:00:00", wednesdayNoon, never);
        row("trailing text", true, false, "", "06-10-2026 14:00:00 ", wednesdayNoon, never);
        row("empty date", true, false, "", "", wednesdayNoon, never);

        // A repeating task keeps only the time of day of its date.
        row("today chosen, later today", true, true, "0,0,0,1,0,0,0", "01-01-2020 14:00:00", wednesdayNoon,
            "2026-06-10T14:00:00+02:00");
        // The search has to reach seven days past today, not six: with Wednesday alone chosen and
        // 09:00 gone, the answer is Wednesday the 17th.
        row("today chosen, earlier today: next week", true, true, "0,0,0,1,0,0,0", "01-01-2020 09:00:00", wednesdayNoon,
            "2026-06-17T09:00:00+02:00");
        row("today earlier: next chosen day", true, true, "0,0,0,1,0,1,0", "01-01-2020 09:00:00", wednesdayNoon,
            "2026-06-12T09:00:00+02:00");
        row("today at its time: next week", true, true, "0,0,0,1,0,0,0", "01-01-2020 12:00:00", wednesdayNoon,
            "2026-06-17T12:00:00+02:00");
        row("today not chosen", true, true, "0,1,0,0,0,0,0", "01-01-2020 14:00:00", wednesdayNoon,
            "2026-06-15T14:00:00+02:00");
        row("over the week end", true, true, "1,0,0,0,0,0,0", "01-01-2020 08:00:00", "2026-06-13T23:00:00+02:00",
            "2026-06-14T08:00:00+02:00");
        row("Saturday from Sunday", true, true, "0,0,0,0,0,0,1", "01-01-2020 08:00:00", "2026-06-14T09:00:00+02:00",
            "2026-06-20T08:00:00+02:00");
        row("every day by short text", true, true, "", "01-01-2020 09:00:00", wednesdayNoon,
            "2026-06-11T09:00:00+02:00");
        // No day can match an empty mask, so the search has to end with no start.
        row("no weekday", true, true, "0,0,0,0,0,0,0", "01-01-2020 14:00:00", wednesdayNoon, never);
        row("repeating disabled", false, true, "1,1,1,1,1,1,1", "01-01-2020 14:00:00", wednesdayNoon, never);
        row("repeating malformed date", true, true, "1,1,1,1,1,1,1", "01-01-2020 14:00", wednesdayNoon, never);

        // 2026-03-29: 02:00 becomes 03:00, so 02:30 does not exist that day. The start comes at the first
        // moment after the gap.
        row("one-time in the skipped hour", true, false, "", "03-29-2026 02:30:00", "2026-03-28T12:00:00+01:00",
            "2026-03-29T03:00:00+02:00");
        row("daily in the skipped hour", true, true, "", "01-01-2020 02:30:00", "2026-03-29T00:00:00+01:00",
            "2026-03-29T03:00:00+02:00");
        // The start moved to 03:00 counts as that day's start: asked again at 03:00, the schedule
        // goes on to 02:30 the next day.
        row("daily after the skipped hour", true, true, "", "01-01-2020 02:30:00", "2026-03-29T03:00:00+02:00",
            "2026-03-30T02:30:00+02:00");
        // 2026-10-25: 03:00 becomes 02:00 again, so 02:30 comes twice. The start comes at the first.
        row("one-time in the repeated hour", true, false, "", "10-25-2026 02:30:00", "2026-10-24T12:00:00+02:00",
            "2026-10-25T02:30:00+02:00");
        row("one-time not again in the repeated hour", true, false, "", "10-25-2026 02:30:00",
            "2026-10-25T02:30:00+02:00", never);
        // The second 02:30 (+01:00) is an hour later than the first and so lies after the given
        // instant, yet it is passed over: a daily task starts once that day.
        row("daily not again in the repeated hour", true, true, "", "01-01-2020 02:30:00", "2026-10-25T02:30:00+02:00",
            "2026-10-26T02:30:00+01:00");
    }
    void nextStartTable()
    {
        QFETCH(bool, enable);
        QFETCH(bool, repeat);
        QFETCH(QString, week);
        QFETCH(QString, date);
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, expected);
        const StoredTask stored { QStringLiteral("task"), enable, repeat, week, date, QStringLiteral("{}") };
        const QDateTime start = nextStart(stored, after);
        // Compares instants, so a local time equals the same moment written with an offset, while
        // the two 02:30s differ. The message is built by hand to show the offsets.
        QVERIFY2(start == expected,
            qPrintable(QStringLiteral("got %1, expected %2").arg(describe(start), describe(expected))));
    }

    // A row is one evaluation. A start counts when it lies after lastEvaluation and not after now;
    // at most 5 s old it fires, older it is missed.
    void firingDecision_data()
    {
        QTest::addColumn<StoredTask>("stored");
        QTest::addColumn<QDateTime>("lastEvaluation");
        QTest::addColumn<QDateTime>("lastFired");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("fire");
        QTest::addColumn<QDateTime>("missed");
        const StoredTask once = task(true, false, "", "06-10-2026 12:00:00");
        const StoredTask daily = task(true, true, "", "01-01-2020 12:00:00");
        const QDateTime start = at("2026-06-10T12:00:00+02:00");
        const QDateTime none;

        QTest::newRow("on time") << once << start.addSecs(-60) << none << start << start << none;
        QTest::newRow("3 s late") << once << start.addSecs(-60) << none << start.addSecs(3) << start << none;
        QTest::newRow("5 s late") << once << start.addSecs(-60) << none << start.addSecs(5) << start << none;
        QTest::newRow("over 5 s late") << once << start.addSecs(-60) << none << start.addMSecs(5001) << none << start;
        QTest::newRow("not yet") << once << start.addSecs(-60) << none << start.addSecs(-1) << none << none;
        // The lower bound is excluded: a start equal to lastEvaluation was dealt with then, so
        // evaluating again 2 s later neither fires nor reports it.
        QTest::newRow("looked at already") << once << start << none << start.addSecs(2) << none << none;
        QTest::newRow("disabled") << task(false, false, "", "06-10-2026 12:00:00") << start.addSecs(-60) << none
                                  << start.addSecs(1) << none << none;
        // The clock went back an hour after the start fired, and came to it again.
        QTest::newRow("clock set back") << once << start.addSecs(-3600) << start << start.addSecs(1) << none << none;
        // The start lies inside the evaluated span from 11:00:00 to 12:00:01, so lastFired is what
        // holds it back.
        QTest::newRow("clock set back, daily")
            << daily << start.addSecs(-3600) << start << start.addSecs(1) << none << none;
        // Three days asleep: the older starts are missed, only one at most 5 s old fires.
        QTest::newRow("woke just after a start")
            << daily << start.addSecs(-60) << none << start.addDays(3).addSecs(2) << start.addDays(3) << start;
        // Starts on the 10th, 11th, 12th and 13th lie in the span and the newest is 60 s old, so
        // none fires. missed holds the oldest of them, not the latest.
        QTest::newRow("woke long after") << daily << start.addSecs(-60) << none << start.addDays(3).addSecs(60) << none
                                         << start;
    }
    void firingDecision()
    {
        QFETCH(StoredTask, stored);
        QFETCH(QDateTime, lastEvaluation);
        QFETCH(QDateTime, lastFired);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, fire);
        QFETCH(QDateTime, missed);
        const TaskSchedule::StartDecision decision = decideStart(stored, lastEvaluation, lastFired, now);
        QCOMPARE(decision.fire, fire);
        QCOMPARE(decision.missed, missed);
    }
};

QTEST_GUILESS_MAIN(TestTaskSchedule)
#include "tst_taskdaemon_schedule.moc"
