// The scheduler and its client against the real task daemon, installed by its own script on a bus
// of the test's own, as the program meets it.
#include "PrivateBus.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "foundation/OSServiceUtils.h"
#include "platform/taskdaemon/TaskDaemonConfig.h"
#include "scheduler/TaskClientCall.h"
#include "scheduler/TaskManage.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <limits>

namespace {
// Month first and whole seconds only: a start time with milliseconds loses them on its way into
// TaskInfo::date.
const QString kStartFormat = QStringLiteral("MM-dd-yyyy hh:mm:ss");

// Builds an enabled, non-repeating task. The date inside recInfo is a fixed one that has nothing
// to do with the start time, so the two can't be mistaken for each other.
TaskInfo audioTask(const QString& name, const QDateTime& start)
{
    TaskInfo task;
    task.name = name;
    task.enable = true;
    task.date = start.toString(kStartFormat);
    task.recInfo.recwhat = 2;
    task.recInfo.stop = 2;
    task.recInfo.length = 5;
    task.recInfo.date = QDateTime(QDate(2026, 12, 24), QTime(18, 30, 15));
    return task;
}

QStringList namesOf(const QList<TaskInfo>& tasks)
{
    QStringList names;
    for (const TaskInfo& task : tasks)
        names << task.name;
    return names;
}
} // namespace

// A task daemon of the test's own, on a thread of its own so that the program's blocking calls can
// be answered: it accepts the program and counts as many tasks as it is told, each sent after a
// pause.
class CountingDaemon : public QObject {
    Q_OBJECT
public:
    // The test sets this and pauseMs before the thread starts, so the slots can read them there
    // without a lock.
    quint64 count = 0;
    unsigned long pauseMs = 0;

public slots:
    QString getVersion() { return TaskDaemonConfig::protocolVersion(); }
    bool connectUsebundleid(const QString&, const QString&) { return true; }
    qulonglong getTaskArrayCount() { return count; }
    QString getTaskInfo(qulonglong index, bool& enable, bool& repeat, QString& week, QString& date, QString& recinfo)
    {
        // Holds up the daemon's own thread only. The reference parameters filled in below travel
        // as further values of the D-Bus reply, behind the returned name.
        QThread::msleep(pauseMs);
        enable = true;
        repeat = false;
        week = week2Str(0);
        date = QStringLiteral("01-05-2030 09:00:00");
        recinfo = TaskManage::convertRecInfo(RecordInfo());
        return QStringLiteral("task %1").arg(index);
    }
};

// The login manager's power methods, as the daemon calls them.
class FakeLoginManager : public QObject {
    Q_OBJECT
public:
    // Filled in order of arrival; a false argument is written as 0, so a plain suspend reads
    // "Suspend(0)".
    QStringList calls;

public slots:
    void PowerOff(bool interactive) { calls << QStringLiteral("PowerOff(%1)").arg(interactive); }
    void Suspend(bool interactive) { calls << QStringLiteral("Suspend(%1)").arg(interactive); }
};

// init() gives each test its own bus and a client factory bound to it, but neither a daemon nor a
// link. A test that wants the real daemon calls install(1) and then connectScheduler(); one test
// registers CountingDaemon under the daemon's name instead. cleanup() also deletes the daemon's
// data folder, because stored tasks outlast both the daemon and its uninstallation and would turn
// up in the next test.
class TstTaskClientBus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void noDaemonMeansNoLinkAndNoWait();
    void editsReachTheDaemonAndComeBack();
    void listSurvivesAKilledDaemon();
    void dueTaskReachesTheScheduler();
    void sleepReachesTheLoginManager();
    void uninstallStopsTheDaemon();
    void foreignPeerCannotCallTheProgram();
    void startGoesOnWithoutAnUnbelievableList_data();
    void startGoesOnWithoutAnUnbelievableList();
    void failedStoreIsToldOnce();

private:
    bool install(int install);
    void connectScheduler();
    qint64 daemonPid() const;

    QTemporaryDir m_work;
    std::unique_ptr<PrivateBus> m_bus;
    QDBusConnection m_connection { QString() };
};

void TstTaskClientBus::init()
{
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    m_bus = std::make_unique<PrivateBus>();
    // The login manager variable is given this bus's own address, so that the daemon's power calls
    // end at FakeLoginManager and not at the machine's login manager. The address is read before
    // start() runs, so PrivateBus has to know it by then.
    QVERIFY2(m_bus->start({ { TaskDaemonConfig::loginManagerBusVariable(), m_bus->address() } }),
        qPrintable(m_bus->errorString()));
    // The install script tells this bus to read its service files again.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    m_connection = m_bus->connect(QStringLiteral("program"));
    QDBusConnection connection = m_connection;
    TaskManage::setClientFactory([connection] { return std::make_unique<TaskClientCall>(connection); });
}

void TstTaskClientBus::cleanup()
{
    // The scheduler and its client go first, while the bus they talk over still exists.
    TaskManage::release();
    TaskManage::setClientFactory(nullptr);
    RyModalAnswerer::clearAnswerer();
    m_connection = QDBusConnection(QString());
    m_bus.reset();
    // failedStoreIsToldOnce() leaves a plain file at this path, which QFile::remove() deletes; the
    // next line handles the usual case of a folder. Whichever doesn't apply does nothing.
    QFile::remove(TaskDaemonConfig::dataFolder());
    QDir(TaskDaemonConfig::dataFolder()).removeRecursively();
}

// Runs the script with 1 to install and 0 to uninstall; an exit code of 0 counts as success.
bool TstTaskClientBus::install(int install)
{
    return OSServiceUtils::UserExecute(m_work.path(), install, false) == 0;
}

void TstTaskClientBus::connectScheduler()
{
    TaskManage::instance()->connectXPCServer();
}

// Asks the bus, not the daemon, for the process behind the service name. Without an owner the
// reply is an error and the result is 0.
qint64 TstTaskClientBus::daemonPid() const
{
    const QDBusReply<uint> pid = m_connection.interface()->servicePid(TaskDaemonConfig::serviceName());
    return pid.isValid() ? qint64(pid.value()) : 0;
}

void TstTaskClientBus::noDaemonMeansNoLinkAndNoWait()
{
    QElapsedTimer waited;
    // Started before the connection attempt, so the 3 s cover both that attempt and the edit
    // below.
    waited.start();
    connectScheduler();
    TaskManage* tasks = TaskManage::instance();
    QVERIFY(!tasks->isConnected());
    QVERIFY(!tasks->isOpenTask());
    QVERIFY(!tasks->isWaitTaskStart());
    QVERIFY(tasks->getLstTaskInfo().isEmpty());
    // Edits stay local, and nothing waits for an answer.
    tasks->addTaskInfo(audioTask(QStringLiteral("a"), QDateTime::currentDateTime().addDays(1)));
    QCOMPARE(tasks->getLstTaskInfo().size(), 1);
    QVERIFY2(waited.elapsed() < 3000, qPrintable(QString::number(waited.elapsed())));
}

void TstTaskClientBus::editsReachTheDaemonAndComeBack()
{
    QVERIFY(install(1));
    connectScheduler();
    TaskManage* tasks = TaskManage::instance();
    QVERIFY(tasks->isConnected());
    const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
    // The accent, the quotes and the comma check that a name passes through the bus and the task
    // file unchanged.
    TaskInfo repeating = audioTask(QStringLiteral("Évening \"news\", 18:30"), tomorrow);
    repeating.repeat = true;
    // 0x2a is binary 101010: bits 1, 3 and 5 are set, a mixed pattern that a shifted or reversed
    // week would not match.
    repeating.week = 0x2a;
    repeating.recInfo.completedtask = 2;
    tasks->addTaskInfo(audioTask(QStringLiteral("b"), tomorrow));
    tasks->addTaskInfo(repeating);
    tasks->addTaskInfo(audioTask(QStringLiteral("a"), tomorrow));
    // The list runs b, repeating, a; without b it is repeating, a; the change below turns a into z
    // in its place, which gives the two names expected after the reconnect.
    tasks->deleteTaskInfo(QStringLiteral("b"));
    TaskInfo renamed = audioTask(QStringLiteral("z"), tomorrow.addSecs(60));
    renamed.enable = false;
    tasks->changeTaskInfo(QStringLiteral("a"), renamed);
    // A copy taken before the reconnect, to compare what the edits left here with what the daemon
    // hands back.
    const QList<TaskInfo> local = tasks->getLstTaskInfo();

    // The one-way edits are in order on the bus; a fresh link reads them back.
    tasks->reConnectXPCServer();
    QCOMPARE(namesOf(tasks->getLstTaskInfo()), QStringList({ repeating.name, "z" }));
    QCOMPARE(tasks->getLstTaskInfo(), local);
    tasks->reReportInfo();
    // Reporting again must not append the tasks a second time.
    QCOMPARE(tasks->getLstTaskInfo().size(), 2);
    QVERIFY(tasks->isOpenTask());
}

void TstTaskClientBus::listSurvivesAKilledDaemon()
{
    QVERIFY(install(1));
    connectScheduler();
    TaskManage* tasks = TaskManage::instance();
    tasks->addTaskInfo(audioTask(QStringLiteral("kept"), QDateTime::currentDateTime().addDays(1)));
    QVERIFY(tasks->isConnected());
    const qint64 pid = daemonPid();
    // Also guards the kill below: a pid of 0 would send the signal to the test's own process
    // group.
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGKILL);
    // The link goes down with the daemon's name.
    QTRY_VERIFY_WITH_TIMEOUT(!tasks->isConnected(), 3000);
    tasks->reConnectXPCServer();
    QVERIFY(tasks->isConnected());
    // A new pid shows that a second daemon answered, so the task came from storage and not from
    // the memory of the first. SIGKILL gave the first no chance to save on its way out.
    QVERIFY(daemonPid() != pid);
    QCOMPARE(namesOf(tasks->getLstTaskInfo()), QStringList({ "kept" }));
}

void TstTaskClientBus::dueTaskReachesTheScheduler()
{
    QVERIFY(install(1));
    connectScheduler();
    TaskManage* tasks = TaskManage::instance();
    // Attached before the task is added, so that no signal can be missed.
    QSignalSpy started(tasks, &TaskManage::sigStartRecord);
    // Built from whole seconds because kStartFormat drops the rest. At 12:00:00.9 this gives
    // 12:00:02.0, so the start lies between one and two seconds ahead, well inside the 4 s wait.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 2);
    TaskInfo task = audioTask(QStringLiteral("soon"), start);
    task.recInfo.recwhat = 4;
    tasks->addTaskInfo(task);
    QVERIFY(started.wait(4000));
    // The start may be up to a second early or late.
    QVERIFY2(qAbs(start.msecsTo(QDateTime::currentDateTime())) < 1000,
        qPrintable(QDateTime::currentDateTime().toString(Qt::ISODateWithMs)));
    QCOMPARE(started.first().first().toInt(), 4);
    QVERIFY(!tasks->isOutOfDate());
    // 4 is the recwhat the task started with, so that recording may go on; any other value, here
    // 5, has to stop.
    QVERIFY(!tasks->needStopRecord(4));
    QVERIFY(tasks->needStopRecord(5));
}

void TstTaskClientBus::sleepReachesTheLoginManager()
{
    FakeLoginManager manager;
    QDBusConnection login = m_bus->connect(QStringLiteral("login1"));
    // FakeLoginManager declares no D-Bus interface name of its own, so the interface is given
    // here.
    QVERIFY(login.registerObject(QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), &manager, QDBusConnection::ExportAllSlots));
    QVERIFY(login.registerService(QStringLiteral("org.freedesktop.login1")));
    QVERIFY(install(1));
    connectScheduler();
    // Accepts the shutdown dialog in the user's place, without which the power call would not be
    // made; other requests are passed over with nullopt.
    RyModalAnswerer::setAnswerer([](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.dialogClass != QLatin1String("DlgAutoShutdownTips"))
            return std::nullopt;
        return RyModalAnswer { int(QDialog::Accepted), QString(), {} };
    });
    TaskManage::instance()->taskCompleted(nullptr, RecStop_Sleep);
    // The fake lives on this thread and receives calls only while the event loop runs, hence the
    // polling. Waiting here before the shutdown is requested also fixes the order of the two
    // entries.
    QTRY_COMPARE_WITH_TIMEOUT(manager.calls, QStringList({ "Suspend(0)" }), 3000);
    TaskManage::instance()->taskCompleted(nullptr, RecStop_ShutDown);
    QTRY_COMPARE_WITH_TIMEOUT(manager.calls, QStringList({ "Suspend(0)", "PowerOff(0)" }), 3000);
    m_bus->disconnect(QStringLiteral("login1"));
}

void TstTaskClientBus::uninstallStopsTheDaemon()
{
    QVERIFY(install(1));
    connectScheduler();
    TaskManage* tasks = TaskManage::instance();
    tasks->addTaskInfo(audioTask(QStringLiteral("kept"), QDateTime::currentDateTime().addDays(1)));
    QVERIFY(tasks->isConnected());
    const QString serviceFile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/dbus-1/services/%1.service").arg(TaskDaemonConfig::serviceName());
    QVERIFY(QFile::exists(serviceFile));

    // Uninstalling removes the service file and stops the running daemon; the link then drops by
    // itself, a little later.
    QVERIFY(install(0));
    QVERIFY(!QFile::exists(serviceFile));
    QTRY_VERIFY_WITH_TIMEOUT(!tasks->isConnected(), 3000);
    // Without the service file the bus has nothing to start, so a reconnect must not bring the
    // daemon back.
    tasks->reConnectXPCServer();
    QVERIFY(!tasks->isConnected());
    // The tasks wait for the next install.
    QVERIFY(QFile::exists(TaskDaemonConfig::tasksFilePath()));
    QVERIFY(install(1));
    tasks->reConnectXPCServer();
    QCOMPARE(namesOf(tasks->getLstTaskInfo()), QStringList({ "kept" }));
}

void TstTaskClientBus::foreignPeerCannotCallTheProgram()
{
    QVERIFY(install(1));
    connectScheduler();
    TaskManage* tasks = TaskManage::instance();
    QVERIFY(tasks->isConnected());
    QSignalSpy started(tasks, &TaskManage::sigStartRecord);
    // Lowered by hand while the daemon still runs, so that a foreign call that raised it again
    // would show in the isConnected() check at the end.
    TaskClientCall::setLinkState(false);
    const QList<QPair<QString, QVariantList>> calls {
        { QStringLiteral("sendPerformTaskRecInfo"), { TaskManage::convertRecInfo(RecordInfo()) } },
        { QStringLiteral("checkActive"), {} },
    };
    // A second connection has a unique name of its own, which makes it a different sender from the
    // daemon.
    QDBusConnection intruder = m_bus->connect(QStringLiteral("intruder"));
    for (const auto& [method, arguments] : calls) {
        // Addressed to the program's unique name, which every connection has without registering a
        // service.
        QDBusMessage call = QDBusMessage::createMethodCall(m_connection.baseService(),
            TaskDaemonConfig::clientObjectPath(), TaskDaemonConfig::clientInterface(), method);
        call.setArguments(arguments);
        // The program answers on this thread: wait with the event loop running.
        QDBusPendingCall pending = intruder.asyncCall(call);
        QTRY_VERIFY(pending.isFinished());
        QVERIFY2(pending.isError(), qPrintable(method));
        // AccessDenied, not merely some error: a mistyped method or path would fail too, but with
        // another type.
        QCOMPARE(pending.error().type(), QDBusError::AccessDenied);
    }
    QCOMPARE(started.count(), 0);
    QVERIFY(!tasks->isConnected());
    m_bus->disconnect(QStringLiteral("intruder"));
}

void TstTaskClientBus::startGoesOnWithoutAnUnbelievableList_data()
{
    QTest::addColumn<quint64>("count");
    QTest::addColumn<int>("pauseMs");
    // A client that took this count at its word would go on asking for tasks without end.
    QTest::newRow("count of 2^64 - 1") << std::numeric_limits<quint64>::max() << 0;
    // Five answers at 1000 ms each need 5 s, more than the start's 3 s and the 4 s the test
    // allows.
    QTest::newRow("answers slower than the start may wait") << quint64(5) << 1000;
}

void TstTaskClientBus::startGoesOnWithoutAnUnbelievableList()
{
    QFETCH(quint64, count);
    QFETCH(int, pauseMs);
    QThread thread;
    CountingDaemon daemon;
    daemon.count = count;
    daemon.pauseMs = pauseMs;
    // Moved before it is registered, so that its slots run on the other thread. The program blocks
    // this one while it waits for answers and could not serve them here.
    daemon.moveToThread(&thread);
    thread.start();
    // However the test ends, the thread stops before the daemon goes.
    const auto stopThread = qScopeGuard([&thread] {
        thread.quit();
        thread.wait();
    });
    QDBusConnection daemonBus = m_bus->connect(QStringLiteral("counting daemon"));
    QVERIFY(daemonBus.registerObject(TaskDaemonConfig::daemonObjectPath(), TaskDaemonConfig::daemonInterface(), &daemon,
        QDBusConnection::ExportAllSlots));
    // The name comes last: whoever finds it on the bus also finds the object behind it.
    QVERIFY(daemonBus.registerService(TaskDaemonConfig::serviceName()));

    QElapsedTimer waited;
    waited.start();
    connectScheduler();
    // The start's own limit of 3 s, and a margin for a busy machine.
    QVERIFY2(waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
    // In the slow case some tasks may have arrived before the limit; the list has to be empty all
    // the same, not half filled.
    QVERIFY(TaskManage::instance()->getLstTaskInfo().isEmpty());

    // Taken off the bus before the thread stops and the daemon is destroyed.
    daemonBus.unregisterObject(TaskDaemonConfig::daemonObjectPath());
    m_bus->disconnect(QStringLiteral("counting daemon"));
}

void TstTaskClientBus::failedStoreIsToldOnce()
{
    QVERIFY(install(1));
    // A plain file where the daemon's folder belongs: nobody can write there, not even root.
    QDir(TaskDaemonConfig::dataFolder()).removeRecursively();
    // The parent folder may not exist yet, and QFile::open() would not create it.
    QVERIFY(QDir().mkpath(QFileInfo(TaskDaemonConfig::dataFolder()).absolutePath()));
    QFile blocker(TaskDaemonConfig::dataFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList told;
    // Notes the text of each message box and answers it with Ok, so that none of them blocks the
    // test; other dialogs are not counted.
    RyModalAnswerer::setAnswerer([&told](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.kind != RyModalRequest::MessageBox)
            return std::nullopt;
        told << request.text;
        return RyModalAnswer { int(QDialogButtonBox::Ok), QString(), {} };
    });
    connectScheduler();
    TaskManage* tasks = TaskManage::instance();
    QVERIFY(tasks->isConnected());

    const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
    tasks->addTaskInfo(audioTask(QStringLiteral("a"), tomorrow));
    // The first edit that can't be stored has to be reported.
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 3000);
    QVERIFY2(told.first().contains(QStringLiteral("could not save")), qPrintable(told.first()));
    // The folder stays blocked, so these two edits can't be stored either, but they must add no
    // further message.
    tasks->changeTaskInfo(QStringLiteral("a"), audioTask(QStringLiteral("b"), tomorrow));
    tasks->deleteTaskInfo(QStringLiteral("b"));
    // The daemon answers in order: once this answer is in, so are those of the edits.
    QVERIFY(tasks->isConnected());
    // Delivers whatever is still queued on this thread, so that a second message would be in the
    // list before it is counted.
    QCoreApplication::processEvents();
    QCOMPARE(told.size(), 1);
}

QTEST_MAIN(TstTaskClientBus)
#include "tst_taskclient_bus.moc"
