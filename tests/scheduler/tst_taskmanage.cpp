/*
 * Runs the scheduler singleton against a fake daemon, a fixed clock and scripted answers to
 * dialogs, so that due times, stop rules and shutdown notices are checked without waiting or
 * touching the machine. Before each test or data row, init resets the shared fakes and installs
 * the client factory; the test then seeds the daemon and connects, which loads the list. Due tasks
 * come in as JSON text through fire, and edits are followed through the calls and tasks that the
 * fake daemon keeps. The last tests drive the countdown dialog directly and watch the hotkey
 * signal that it sends at both ends of its life.
 */
#include "FakeRecordingHost.h"
#include "FakeTaskClient.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "recorder/RecordParameter.h"
#include "scheduler/DlgAutoShutdownTips.h"
#include "scheduler/TaskManage.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Start times, stop times and clock settings below are offsets from this moment. It has whole
// seconds, because the record text drops milliseconds.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0, 0));

// Both dates come from kNow and not from the system clock, so a task is the same whenever the test
// runs.
TaskInfo task(const QString& name, bool enable = true)
{
    TaskInfo info;
    info.name = name;
    info.enable = enable;
    info.date = kNow.toString(QStringLiteral("MM-dd-yyyy hh:mm:ss"));
    info.recInfo.date = kNow.addSecs(60);
    return info;
}

// Goes through convertRecInfo, so the text has the form that the scheduler itself writes. With
// stop 2 the length decides, with stop 1 the stopTime, and completed is the action that follows
// the recording.
QString recinfo(int stop, qint64 length, const QDateTime& stopTime, int completed = 0, int what = 2)
{
    RecordInfo info;
    info.recwhat = what;
    info.stop = stop;
    info.length = length;
    info.date = stopTime;
    info.completedtask = completed;
    return TaskManage::convertRecInfo(info);
}
} // namespace

// The scheduler over a fake daemon and a fixed clock.
class TstTaskManage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void weekdayText_data();
    void weekdayText();
    void weekdayTextReading_data();
    void weekdayTextReading();
    void recordTextRoundTrip();
    void recordTextDefaults();
    void equalityLooksAtEveryField();

    void connectingLoadsTheListInOrder();
    void unreachableDaemonLeavesNoTasks();
    void isConnectedAsksTheVersion();
    void freeNames();
    void editsChangeTheListAndReachTheDaemon();
    void editsOfUnknownNamesDoNothing();
    void replaySkipsWhatTheDaemonShows_data();
    void replaySkipsWhatTheDaemonShows();
    void renameKeepsOneTask();

    void dueTaskAsksForARecording();
    void incompleteDueTaskIsRefused_data();
    void incompleteDueTaskIsRefused();
    void dueTaskIgnoredWhileBusy_data();
    void dueTaskIgnoredWhileBusy();
    void staleness_data();
    void staleness();
    void stopRules_data();
    void stopRules();
    void repeatingStopTimeMovesToTheDayItFires();

    void completion_data();
    void completion();
    void exitEndsTheEventLoopWithZero();

    void noticeCountsDownAndAccepts();
    void noticeRejects_data();
    void noticeRejects();

private:
    void fire(const QString& recinfoText, int secondsLate = 0);

    // Removed with the test object, and the settings file in it goes too.
    QTemporaryDir m_work;
    FakeRecordingHost m_host;
    // Stays the same object across TaskManage::release and reconnections, so a test can look at
    // what the daemon holds after the scheduler's client is gone.
    FakeDaemon m_daemon;
    // Requests for modal dialogs in the order they came; an empty list proves that no notice was
    // shown.
    QList<RyModalRequest> m_asked;
    // The result code for the next notice, 1 to accept and 0 to cancel. While it is empty the
    // answerer records the request but gives no answer.
    std::optional<int> m_noticeAnswer;
};

// Runs once before the other slots, so the settings are already redirected when the first
// scheduler instance is made.
void TstTaskManage::initTestCase()
{
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
}

// Runs before each data row as well as each plain test. It must not call TaskManage::instance(),
// because the factory has to be in place before a test connects.
void TstTaskManage::init()
{
    m_daemon = FakeDaemon();
    m_asked.clear();
    m_noticeAnswer.reset();
    Clock::setFixedNow(kNow);
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        m_asked << request;
        if (!m_noticeAnswer)
            return std::nullopt;
        return RyModalAnswer { *m_noticeAnswer, QString(), {} };
    });
    // Called for a new client on connection. The clients share m_daemon, so a reconnected client
    // finds the tasks that an earlier one left there.
    TaskManage::setClientFactory([this] { return std::make_unique<FakeTaskClient>(m_daemon); });
}

// Qt Test runs this after a failed check too, so the singletons, the fixed clock and the answerer
// don't leak into the next test. The scheduler goes first, while its factory and clock are still
// in place.
void TstTaskManage::cleanup()
{
    TaskManage::release();
    TaskManage::setClientFactory(nullptr);
    RyModalAnswerer::clearAnswerer();
    Clock::setFixedNow(std::nullopt);
    RecordingSession::release();
}

// Delivers the text at kNow and only then moves the clock, so the recorded start is kNow whatever
// secondsLate is. With 5, for example, the next question to the scheduler sees a task that started
// five seconds ago.
void TstTaskManage::fire(const QString& recinfoText, int secondsLate)
{
    Clock::setFixedNow(kNow);
    TaskManage::instance()->sendPerformTaskRecInfo(recinfoText);
    Clock::setFixedNow(kNow.addSecs(secondsLate));
}

// Bit 0 is Sunday and the first number of the text, bit 6 is Saturday and the last. So 0x41, bits
// 0 and 6, gives ones at the two ends.
void TstTaskManage::weekdayText_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("every day") << 0x7f << "1,1,1,1,1,1,1";
    QTest::newRow("Sunday and Saturday") << 0x41 << "1,0,0,0,0,0,1";
    QTest::newRow("Monday") << 0x02 << "0,1,0,0,0,0,0";
    QTest::newRow("none") << 0 << "0,0,0,0,0,0,0";
}

void TstTaskManage::weekdayText()
{
    QFETCH(int, mask);
    QFETCH(QString, text);
    QCOMPARE(week2Str(short(mask)), text);
    QCOMPARE(int(str2week(text)), mask);
}

// Fewer than seven parts read as every day, 0x7f, and parts after the seventh are ignored. A part
// counts only if it is exactly 1: the blank in the third part clears bit 2, so 0x7f becomes 0x7b.
// In the last row parts two, four and six count, which is 0x02 + 0x08 + 0x20 = 0x2a.
void TstTaskManage::weekdayTextReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mask");
    QTest::newRow("empty") << "" << 0x7f;
    QTest::newRow("six parts") << "0,0,0,0,0,0" << 0x7f;
    QTest::newRow("eight parts") << "1,0,0,0,0,0,0,1" << 0x01;
    QTest::newRow("a blank before a one") << "1,1, 1,1,1,1,1" << 0x7b;
    QTest::newRow("other words") << "true,1,yes,1,0,1,x" << 0x2a;
}

void TstTaskManage::weekdayTextReading()
{
    QFETCH(QString, text);
    QFETCH(int, mask);
    QCOMPARE(int(str2week(text)), mask);
}

void TstTaskManage::recordTextRoundTrip()
{
    RecordInfo info;
    info.recwhat = 4;
    info.stop = 2;
    info.date = QDateTime(QDate(2026, 3, 29), QTime(23, 59, 58, 500));
    info.length = 3 * 24 * 3600 + 1;
    info.loop = true;
    info.nloop = 3;
    info.completedtask = 2;
    const QString text = TaskManage::convertRecInfo(info);
    // Pins the stored form of the date, with no milliseconds and no zone, besides checking that
    // the text can be read back.
    QVERIFY2(text.contains(QLatin1String("\"date\": \"2026-03-29T23:59:58\"")), qPrintable(text));
    const RecordInfo back = TaskManage::parseRecInfo(text);
    // The text keeps whole seconds, and records that differ in milliseconds differ.
    QVERIFY(back != info);
    // Taking off the half second leaves 23:59:58, which the text did carry, so this comparison
    // shows that the other fields came through unchanged.
    info.date = info.date.addMSecs(-500);
    QVERIFY(back == info);
}

// Text that doesn't hold a JSON object gives a default record: 180 seconds, one loop and the
// present time. A valid object with missing keys is read differently, with zeros and an invalid
// date for what it lacks.
void TstTaskManage::recordTextDefaults()
{
    for (const QString& text : { QString(), QStringLiteral("[1, 2]"), QStringLiteral("{broken") }) {
        const RecordInfo info = TaskManage::parseRecInfo(text);
        QCOMPARE(info.recwhat, 1);
        QCOMPARE(info.stop, 1);
        QCOMPARE(info.length, qint64(180));
        QCOMPARE(info.nloop, 1);
        // The default date follows the system clock and not the fixed one, so the check allows a
        // few seconds for the test to run.
        QVERIFY(qAbs(info.date.secsTo(QDateTime::currentDateTime())) < 5);
    }
    const RecordInfo empty = TaskManage::parseRecInfo(QStringLiteral("{}"));
    QCOMPARE(empty.recwhat, 0);
    QCOMPARE(empty.stop, 0);
    QCOMPARE(empty.length, qint64(0));
    QCOMPARE(empty.nloop, 0);
    QCOMPARE(empty.completedtask, 0);
    QVERIFY(!empty.loop);
    QVERIFY(!empty.date.isValid());
}

// Each entry changes one field of a fresh copy, so a comparison that skips that field fails here.
// A field added to TaskInfo or RecordInfo needs its own entry, with a value that differs from the
// one task gives.
void TstTaskManage::equalityLooksAtEveryField()
{
    const TaskInfo base = task(QStringLiteral("A"));
    QVERIFY(base == base);
    QList<std::function<void(TaskInfo&)>> changes {
        [](TaskInfo& t) { t.name += 'x'; },
        [](TaskInfo& t) { t.enable = !t.enable; },
        [](TaskInfo& t) { t.repeat = !t.repeat; },
        [](TaskInfo& t) { t.week = 3; },
        [](TaskInfo& t) { t.date += 'x'; },
        [](TaskInfo& t) { t.recInfo.recwhat = 4; },
        [](TaskInfo& t) { t.recInfo.stop = 0; },
        [](TaskInfo& t) { t.recInfo.date = t.recInfo.date.addMSecs(1); },
        [](TaskInfo& t) { t.recInfo.length = 1; },
        [](TaskInfo& t) { t.recInfo.loop = true; },
        [](TaskInfo& t) { t.recInfo.nloop = 2; },
        [](TaskInfo& t) { t.recInfo.completedtask = 1; },
    };
    for (const auto& change : changes) {
        TaskInfo other = base;
        change(other);
        QVERIFY(!(other == base));
    }
}

void TstTaskManage::connectingLoadsTheListInOrder()
{
    // Seeded before connecting, because the scheduler takes over the daemon's list at that point.
    // The names are out of alphabetical order to show that the list isn't sorted.
    m_daemon.tasks = { task("b"), task("a"), task("c", false) };
    TaskManage::instance()->connectXPCServer();
    TaskManage* tasks = TaskManage::instance();
    QStringList names;
    for (const TaskInfo& info : tasks->getLstTaskInfo())
        names << info.name;
    QCOMPARE(names, QStringList({ "b", "a", "c" }));
    QVERIFY(tasks->isConnected());
    QVERIFY(tasks->isOpenTask());
    QCOMPARE(tasks->getTaskInfo("c").enable, false);
    // An unknown name yields a TaskInfo without a name, so callers tell a miss by looking at the
    // name.
    QCOMPARE(tasks->getTaskInfo("none").name, QString());
}

// The daemon holds a task, so an empty list here can come only from the failed connection.
void TstTaskManage::unreachableDaemonLeavesNoTasks()
{
    m_daemon.tasks = { task("a") };
    m_daemon.reachable = false;
    TaskManage::instance()->connectXPCServer();
    TaskManage* tasks = TaskManage::instance();
    QVERIFY(tasks->getLstTaskInfo().isEmpty());
    QVERIFY(!tasks->isConnected());
    QVERIFY(!tasks->isOpenTask());
}

void TstTaskManage::isConnectedAsksTheVersion()
{
    m_daemon.tasks = { task("a") };
    // The daemon can be reached and has a task, yet with this version the scheduler counts as
    // neither connected nor open.
    m_daemon.version = QStringLiteral("5.0");
    TaskManage::instance()->connectXPCServer();
    QVERIFY(!TaskManage::instance()->isConnected());
    QVERIFY(!TaskManage::instance()->isOpenTask());
    // Without a connection at all nothing is asked.
    TaskManage::release();
    // instance() makes a new scheduler after the release, and this one has not been told to
    // connect. Both questions must answer false without a client.
    QVERIFY(!TaskManage::instance()->isConnected());
    QVERIFY(!TaskManage::instance()->isWaitTaskStart());
}

// The wanted name is returned while it is free. Otherwise the lowest free number is added: with 1
// and 3 taken the answer is 2, not 4. Names are compared with regard to case.
void TstTaskManage::freeNames()
{
    TaskManage::instance()->connectXPCServer();
    TaskManage* tasks = TaskManage::instance();
    QCOMPARE(tasks->getNoRepeatName("New task", 0), QString("New task"));
    for (const char* name : { "New task", "New task(1)", "New task(3)" })
        tasks->addTaskInfo(task(name));
    QCOMPARE(tasks->getNoRepeatName("New task", 0), QString("New task(2)"));
    QVERIFY(tasks->existRepeatName("New task(3)"));
    QVERIFY(!tasks->existRepeatName("new task"));
}

void TstTaskManage::editsChangeTheListAndReachTheDaemon()
{
    TaskManage::instance()->connectXPCServer();
    TaskManage* tasks = TaskManage::instance();
    tasks->addTaskInfo(task("a"));
    tasks->addTaskInfo(task("b"));
    // Keeps the name and alters the content, which the daemon sees as a change from a to a and not
    // as a removal and an addition.
    TaskInfo changed = task("a", false);
    changed.recInfo.length = 60;
    tasks->changeTaskInfo("a", changed);
    tasks->deleteTaskInfo("b");
    QCOMPARE(m_daemon.calls, QStringList({ "add a", "add b", "change a -> a", "remove b" }));
    // The scheduler's own list and the daemon's must end up the same. The comparison covers the
    // whole task, because equalityLooksAtEveryField checks the operator.
    QCOMPARE(tasks->getLstTaskInfo(), QList<TaskInfo>({ changed }));
    QCOMPARE(m_daemon.tasks, QList<TaskInfo>({ changed }));
}

// An edit of an unknown name must not reach the daemon, and a change must not slip its new task
// into the list either.
void TstTaskManage::editsOfUnknownNamesDoNothing()
{
    m_daemon.tasks = { task("a") };
    TaskManage::instance()->connectXPCServer();
    TaskManage* tasks = TaskManage::instance();
    tasks->changeTaskInfo("x", task("y"));
    tasks->deleteTaskInfo("x");
    QVERIFY(m_daemon.calls.isEmpty());
    QCOMPARE(tasks->getLstTaskInfo().size(), 1);
}

// Each edit runs twice. If it was delivered, the daemon already shows the result and the replay
// sends nothing; if it was lost, the replay sends it once. The expected daemon list is the same
// both ways, and a renamed task keeps its place, so z comes before b.
void TstTaskManage::replaySkipsWhatTheDaemonShows_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("lostOnTheWay");
    QTest::addColumn<QStringList>("replayed");
    QTest::addColumn<QStringList>("daemonTasks");
    for (bool lost : { false, true }) {
        const char* way = lost ? "lost" : "delivered";
        QTest::addRow("add, %s", way) << "add" << lost << (lost ? QStringList { "add n" } : QStringList())
                                      << QStringList { "a", "b", "n" };
        QTest::addRow("remove, %s", way) << "remove" << lost << (lost ? QStringList { "remove a" } : QStringList())
                                         << QStringList { "b" };
        QTest::addRow("rename, %s", way) << "rename" << lost << (lost ? QStringList { "change a -> z" } : QStringList())
                                         << QStringList { "z", "b" };
        QTest::addRow("change, %s", way) << "change" << lost << (lost ? QStringList { "change b -> b" } : QStringList())
                                         << QStringList { "a", "b" };
    }
}

void TstTaskManage::replaySkipsWhatTheDaemonShows()
{
    QFETCH(QString, edit);
    QFETCH(bool, lostOnTheWay);
    QFETCH(QStringList, replayed);
    QFETCH(QStringList, daemonTasks);

    m_daemon.tasks = { task("a"), task("b") };
    TaskManage::instance()->connectXPCServer();
    TaskManage* tasks = TaskManage::instance();
    // The daemon went away unseen: the one-way edit is lost.
    m_daemon.reachable = !lostOnTheWay;
    // Differs from the daemon's b only inside recInfo, so a replay that compared names alone would
    // take the change as delivered.
    TaskInfo changedB = task("b");
    changedB.recInfo.completedtask = 2;
    if (edit == "add")
        tasks->addTaskInfo(task("n"));
    else if (edit == "remove")
        tasks->deleteTaskInfo("a");
    else if (edit == "rename")
        tasks->changeTaskInfo("a", task("z"));
    else
        tasks->changeTaskInfo("b", changedB);
    m_daemon.reachable = true;
    // Forgets the calls made by a delivered edit, so that what is counted below comes from the
    // replay alone.
    m_daemon.calls.clear();

    // Every later check of the daemon reconnects and replays; only the first may send anything.
    for (int check = 0; check < 2; ++check) {
        // The reconnection comes first because the replay is judged against what the daemon shows.
        // The second pass proves that an edit is not sent again once the daemon shows it.
        tasks->reConnectXPCServer();
        tasks->reReportInfo();
    }
    QCOMPARE(m_daemon.calls, replayed);
    QStringList names;
    for (const TaskInfo& info : m_daemon.tasks)
        names << info.name;
    QCOMPARE(names, daemonTasks);
    QCOMPARE(tasks->getLstTaskInfo().size(), daemonTasks.size());
    // This edit leaves the names as they were, so only the field itself tells whether it arrived.
    if (edit == "change")
        QCOMPARE(m_daemon.tasks.at(1).recInfo.completedtask, 2);
}

// After a reconnection the list holds what the daemon sent, and the replay must neither bring back
// the old name nor add the new one a second time.
void TstTaskManage::renameKeepsOneTask()
{
    m_daemon.tasks = { task("a") };
    TaskManage::instance()->connectXPCServer();
    TaskManage* tasks = TaskManage::instance();
    tasks->changeTaskInfo("a", task("renamed"));
    tasks->reConnectXPCServer();
    tasks->reReportInfo();
    QCOMPARE(tasks->getLstTaskInfo().size(), 1);
    QCOMPARE(tasks->getLstTaskInfo().first().name, QString("renamed"));
    QCOMPARE(m_daemon.tasks.size(), 1);
    QCOMPARE(m_daemon.tasks.first().name, QString("renamed"));
}

void TstTaskManage::dueTaskAsksForARecording()
{
    TaskManage* tasks = TaskManage::instance();
    QSignalSpy started(tasks, &TaskManage::sigStartRecord);
    // With no task started yet the scheduler counts as out of date; the accepted task ends that
    // state.
    QVERIFY(tasks->isOutOfDate());
    fire(recinfo(2, 180, kNow, 0, 4));
    QCOMPARE(started.count(), 1);
    // The signal carries the recwhat of the due task, here 4 and not the helper's default of 2.
    QCOMPARE(started.first().first().toInt(), 4);
    QVERIFY(!tasks->isOutOfDate());
}

void TstTaskManage::incompleteDueTaskIsRefused_data()
{
    QTest::addColumn<QString>("text");
    // Starts from a complete text and drops one key per row, so a key added to the record text
    // gets its row without a change here.
    const QJsonObject complete = QJsonDocument::fromJson(recinfo(2, 180, kNow).toUtf8()).object();
    QTest::newRow("not json at all") << "not json at all";
    QTest::newRow("empty") << "";
    QTest::newRow("a list") << "[1, 2]";
    QTest::newRow("empty object") << "{}";
    for (const QString& key : complete.keys()) {
        QJsonObject lacking = complete;
        lacking.remove(key);
        QTest::newRow(qPrintable("no " + key)) << QString::fromUtf8(QJsonDocument(lacking).toJson());
    }
    QJsonObject wrongType = complete;
    // The key is there but holds text and not a number, which must be refused like a missing key.
    wrongType.insert(QStringLiteral("completedtask"), QStringLiteral("1"));
    QTest::newRow("action as text") << QString::fromUtf8(QJsonDocument(wrongType).toJson());
    QJsonObject badDate = complete;
    badDate.insert(QStringLiteral("date"), QStringLiteral("soon"));
    QTest::newRow("date not a date") << QString::fromUtf8(QJsonDocument(badDate).toJson());
}

void TstTaskManage::incompleteDueTaskIsRefused()
{
    QFETCH(QString, text);
    TaskManage* tasks = TaskManage::instance();
    // Gives the scheduler a valid current record of 10 seconds to keep. The spy is made
    // afterwards, so it doesn't count this task's signal.
    fire(recinfo(2, 10, kNow));
    QSignalSpy started(tasks, &TaskManage::sigStartRecord);
    fire(text);
    QCOMPARE(started.count(), 0);
    // The record is still that of the task before.
    QVERIFY(tasks->needStopRecord(10));
    QVERIFY(!tasks->needStopRecord(9));
}

void TstTaskManage::dueTaskIgnoredWhileBusy_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("recording") << true;
    QTest::newRow("previewing") << false;
}

void TstTaskManage::dueTaskIgnoredWhileBusy()
{
    QFETCH(bool, recording);
    TaskManage* tasks = TaskManage::instance();
    fire(recinfo(2, 10, kNow));
    // The second task comes three seconds after the first. At five seconds the first start is
    // stale, whereas a start taken from the second would be only two seconds old. Its length of
    // 999 would also not stop a recording at 10 seconds.
    Clock::setFixedNow(kNow.addSecs(3));
    RecordingSession* session = RecordingSession::instance();
    // The session's state alone makes the scheduler busy, and a preview counts as much as a
    // recording.
    recording ? session->recordingStarted() : session->previewOpened();
    QSignalSpy started(tasks, &TaskManage::sigStartRecord);
    tasks->sendPerformTaskRecInfo(recinfo(2, 999, kNow));
    QCOMPARE(started.count(), 0);
    // The start time and the current record are those of the task before.
    Clock::setFixedNow(kNow.addSecs(5));
    QVERIFY(tasks->isOutOfDate());
    QVERIFY(tasks->needStopRecord(10));
}

// A start counts as out of date from exactly five seconds on. If the clock was set back the age is
// negative, and the task stays fresh.
void TstTaskManage::staleness_data()
{
    QTest::addColumn<int>("late");
    QTest::addColumn<bool>("outOfDate");
    QTest::newRow("at once") << 0 << false;
    QTest::newRow("4 s") << 4 << false;
    QTest::newRow("5 s") << 5 << true;
    QTest::newRow("clock set back") << -60 << false;
}

void TstTaskManage::staleness()
{
    QFETCH(int, late);
    QFETCH(bool, outOfDate);
    fire(recinfo(0, 0, kNow), late);
    QCOMPARE(TaskManage::instance()->isOutOfDate(), outOfDate);
}

// Length is judged by the recorded seconds passed in, stop time by the clock. The test moves both
// together, so 120 recorded seconds are also the moment kNow + 120. Modes 0 and 3 don't stop here
// even after 100000 seconds.
void TstTaskManage::stopRules_data()
{
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("recordedSeconds");
    QTest::addColumn<bool>("stops");
    QTest::newRow("length, 179 of 180") << 2 << 179 << false;
    QTest::newRow("length, 180 of 180") << 2 << 180 << true;
    QTest::newRow("stop time, a second before") << 1 << 119 << false;
    QTest::newRow("stop time reached") << 1 << 120 << true;
    QTest::newRow("stop time passed") << 1 << 500 << true;
    QTest::newRow("manual") << 0 << 100000 << false;
    QTest::newRow("file size") << 3 << 100000 << false;
}

void TstTaskManage::stopRules()
{
    QFETCH(int, stop);
    QFETCH(int, recordedSeconds);
    QFETCH(bool, stops);
    // Stop time two minutes after the start; the clock runs with the recording.
    fire(recinfo(stop, 180, kNow.addSecs(120)), recordedSeconds);
    QCOMPARE(TaskManage::instance()->needStopRecord(recordedSeconds), stops);
}

// Only the time of day of the stored stop time counts. It applies to the day the task fires, or to
// the next day if that time has already passed.
void TstTaskManage::repeatingStopTimeMovesToTheDayItFires()
{
    TaskManage* tasks = TaskManage::instance();
    // Edited days ago: 10:00:30 and 09:00:00 of that day.
    fire(recinfo(1, 0, kNow.addDays(-3).addSecs(30)), 4);
    // The stored moment lies three days back, so comparing it as it stands would end the recording
    // at once.
    QVERIFY(!tasks->needStopRecord(4));
    Clock::setFixedNow(kNow.addSecs(30));
    QVERIFY(tasks->needStopRecord(30));

    // At 10:00 today's 09:00 is over, so the stop moves to 09:00 tomorrow, 23 hours after kNow.
    // The recorded seconds stay at 4 below, which leaves the clock as the only thing that changes.
    fire(recinfo(1, 0, kNow.addDays(-3).addSecs(-3600)), 4);
    Clock::setFixedNow(kNow.addSecs(23 * 3600 - 1));
    QVERIFY(!tasks->needStopRecord(4));
    Clock::setFixedNow(kNow.addSecs(23 * 3600));
    QVERIFY(tasks->needStopRecord(4));
}

// With byTask set the due task's own action decides and the caller's event is ignored; otherwise
// the event decides. An action of 0 asks nothing and does nothing. Answer 1 accepts the notice, 0
// cancels it.
void TstTaskManage::completion_data()
{
    QTest::addColumn<bool>("byTask");
    QTest::addColumn<int>("taskAction");
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("noticeText"); // empty: no notice
    QTest::addColumn<QStringList>("calls");

    const QString shutdown = "your computer will shut down automatically after 30 seconds";
    const QString sleep = "your computer will sleep automatically after 30 seconds";
    QTest::newRow("timer, nothing") << false << 0 << 0 << 1 << QString() << QStringList();
    QTest::newRow("task's nothing over the caller's shut down") << true << 0 << 1 << 1 << QString() << QStringList();
    QTest::newRow("timer, shut down, accepted") << false << 0 << 1 << 1 << shutdown << QStringList { "shutdown" };
    QTest::newRow("timer, shut down, cancelled") << false << 0 << 1 << 0 << shutdown << QStringList();
    QTest::newRow("task, sleep, accepted") << true << 2 << 0 << 1 << sleep << QStringList { "sleep" };
    QTest::newRow("task, sleep, cancelled") << true << 2 << 1 << 0 << sleep << QStringList();
    // Only the cancelled exit is tried here, because an accepted one ends an event loop;
    // exitEndsTheEventLoopWithZero covers that.
    QTest::newRow("task, exit, cancelled")
        << true << 3 << 0 << 0 << "your computer will exit automatically" << QStringList();
}

void TstTaskManage::completion()
{
    QFETCH(bool, byTask);
    QFETCH(int, taskAction);
    QFETCH(int, event);
    QFETCH(int, answer);
    QFETCH(QString, noticeText);
    QFETCH(QStringList, calls);

    TaskManage::instance()->connectXPCServer();
    TaskManage* tasks = TaskManage::instance();
    // Stores the task's action in every row, also where the recording isn't the task's own, so the
    // timer rows run with a task action present too.
    fire(recinfo(2, 5, kNow, taskAction));
    if (byTask) {
        // The host has to be set before startTask, which marks the recording as begun by a task.
        RecordingSession::instance()->setHost(&m_host);
        RecordingSession::instance()->startTask(2);
    }
    m_noticeAnswer = answer;
    tasks->taskCompleted(nullptr, RecStopEvent(event));
    QVERIFY(!tasks->m_bTaskRecording);
    QCOMPARE(m_asked.size(), noticeText.isEmpty() ? 0 : 1);
    if (!noticeText.isEmpty()) {
        QCOMPARE(m_asked.first().dialogClass, QString("DlgAutoShutdownTips"));
        QVERIFY2(m_asked.first().text.contains(noticeText), qPrintable(m_asked.first().text));
    }
    // Shutdown and sleep are requests to the daemon, so the fake only notes them down. A cancelled
    // notice must leave no call.
    QCOMPARE(m_daemon.calls, calls);
}

void TstTaskManage::exitEndsTheEventLoopWithZero()
{
    m_noticeAnswer = 1;
    QEventLoop loop;
    QTimer::singleShot(0, [] { TaskManage::instance()->taskCompleted(nullptr, RecStop_Exit); });
    // If the exit doesn't happen, the loop ends after five seconds with 7, and the test fails
    // instead of hanging.
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(7); });
    QCOMPARE(loop.exec(), 0);
}

void TstTaskManage::noticeCountsDownAndAccepts()
{
    QSignalSpy hotkeys(SignalsTransfer::instance(), &SignalsTransfer::hotKeyEnable);
    QStringList shown;
    int result = -1;
    {
        // Lives in a block of its own, because the hotkeys are enabled again by its destruction,
        // which must come before the last checks.
        DlgAutoShutdownTips notice(QStringLiteral("message"), nullptr);
        auto* count = notice.findChild<QLabel*>(QStringLiteral("lblCountTips"));
        QCOMPARE(notice.findChild<QLabel*>(QStringLiteral("lblShutdownTip"))->text(), QString("message"));
        QCOMPARE(hotkeys.count(), 1);
        QCOMPARE(hotkeys.first().first().toBool(), false);
        // Stands in for the modal loop and calls updateTips itself, so thirty-one ticks take no
        // real time. It refers to locals of this test; cleanup clears it before another test can
        // show a dialog.
        RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
            auto* dialog = static_cast<DlgAutoShutdownTips*>(request.dialog);
            shown << count->text();
            // result() stays 0 until the notice accepts itself. The limit of 31 keeps a countdown
            // that doesn't end from looping forever.
            for (int tick = 1; tick <= 31 && dialog->result() == 0; ++tick) {
                dialog->updateTips();
                shown << count->text();
            }
            // The answer says rejected, yet exec must return Accepted: a notice that has already
            // finished keeps its own result.
            return RyModalAnswer { 0, QString(), {} };
        });
        result = notice.exec();
    }
    QCOMPARE(result, int(QDialog::Accepted));
    // The first entry is the text before any tick, and the first tick still shows 30. Ticks 2 to
    // 30 then count from 29 down to 1.
    QStringList expected { "30s", "30s" };
    for (int left = 29; left >= 1; --left)
        expected << QStringLiteral("%1s").arg(left);
    expected << "1s"; // the 31st tick accepts without a new count
    QCOMPARE(shown, expected);
    QCOMPARE(hotkeys.count(), 2);
    QCOMPARE(hotkeys.last().first().toBool(), true);
}

void TstTaskManage::noticeRejects_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("closed unseen") << "destroyed";
}

void TstTaskManage::noticeRejects()
{
    QFETCH(QString, how);
    // Without an answerer exec runs a real modal loop, in which the click or key press can arrive.
    RyModalAnswerer::clearAnswerer();
    QSignalSpy hotkeys(SignalsTransfer::instance(), &SignalsTransfer::hotKeyEnable);
    int result = -1;
    {
        DlgAutoShutdownTips notice(QStringLiteral("message"), nullptr);
        if (how != "destroyed") {
            // Queued before exec and delivered inside its loop. With the notice as context object,
            // the call is dropped if the notice is gone.
            QTimer::singleShot(0, &notice, [&notice, how] {
                if (how == "cancel")
                    QTest::mouseClick(notice.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
                else
                    QTest::keyClick(&notice, Qt::Key_Escape);
            });
            result = notice.exec();
        }
    }
    if (how != "destroyed")
        QCOMPARE(result, int(QDialog::Rejected));
    // One signal to disable and one to enable, however the notice ended, even if it was not
    // executed at all. A missing second signal would leave the hotkeys off.
    QCOMPARE(hotkeys.count(), 2);
    QCOMPARE(hotkeys.at(0).first().toBool(), false);
    QCOMPARE(hotkeys.at(1).first().toBool(), true);
}

// Creates the application object that the dialog's widgets need and runs the test slots in the
// order of their declaration.
QTEST_MAIN(TstTaskManage)
#include "tst_taskmanage.moc"
