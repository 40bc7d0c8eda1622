// The daemon program as the program meets it: installed by its script, started by the bus on the first
// call, on a bus of the test's own.
#include "PrivateBus.h"
#include "StoredTask.h"
#include "TaskDaemonConfig.h"
#include "TaskDelivery.h"
#include "TestFiles.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace std::chrono_literals;

namespace {
// Drives the installed daemon from outside and checks it by its D-Bus answers, its files, its log
// and /proc. initTestCase starts the private bus and installs the daemon. init then kills a daemon
// that still runs and clears the task list, so the next call makes the bus start a fresh one.
// Tests that install another path or program put the usual one back at their end, and the
// uninstall test has to stay last, since Qt Test runs the slots in the order of their declaration.
// Edits go out without waiting, and a blocking read behind them on the same connection shows their
// result.
const QString fakeClientOutputVariable = QStringLiteral("VUDORAVE_FAKE_CLIENT_OUTPUT");
const QString fakeClientDelayVariable = QStringLiteral("VUDORAVE_FAKE_CLIENT_DELAY_MS");
// The fake program waits this long before it registers, so that the wait can be seen.
const QString fakeClientDelayMs = QStringLiteral("700");
// Limits the blocking bus calls, and also most waits for child processes and for the daemon's name
// to come or go.
constexpr int callTimeoutMs = 5000;

// The program's client object: what the daemon delivered, and when it arrived.
class RecordingClient : public QObject {
    Q_OBJECT
public:
    struct Delivery {
        QString recinfo;
        QDateTime arrival;
    };
    QVector<Delivery> deliveries;

public slots:
    void sendPerformTaskRecInfo(const QString& recinfo)
    {
        // The time is taken when the slot runs, so a test has to keep the event loop turning for
        // the arrival to mean anything.
        deliveries.append({ recinfo, QDateTime::currentDateTime() });
    }
    // Has nothing to do: as an exported slot it gives a caller an empty reply instead of an
    // unknown method error.
    void checkActive() { }
};

// The login manager's power methods; refuses them when told to.
class FakeLoginManager : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    QStringList calls;
    bool refuse = false;

public slots:
    void PowerOff(bool interactive) { record(QStringLiteral("PowerOff"), interactive); }
    void Suspend(bool interactive) { record(QStringLiteral("Suspend"), interactive); }

private:
    // sendErrorReply comes from QDBusContext and needs a call that came over the bus, so with
    // refuse set the slots must not be called directly.
    void record(const QString& method, bool interactive)
    {
        // Noted before the refusal, so a refused call is listed too. Suspend with interactive
        // false becomes "Suspend(false)".
        calls << QStringLiteral("%1(%2)").arg(method, interactive ? "true" : "false");
        if (refuse)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not in this test"));
    }
};

struct ScriptResult {
    // Stays -1 when the script did not start, crashed or ran out of time, so it matches neither
    // the 0 nor the 1 that the tests expect.
    int exitCode = -1;
    QString errorOutput;
};

// Writes the month first, as the tasks carry their date: 10 June 2026 at two in the afternoon is
// "06-10-2026 14:00:00". Milliseconds are lost, so a start has to lie on a whole second to be
// compared exactly.
QString startText(const QDateTime& start)
{
    return start.toString(QStringLiteral("MM-dd-yyyy hh:mm:ss"));
}

// A start whole seconds ahead, at least `seconds` from now.
QDateTime wholeSecondsAhead(int seconds)
{
    // The current second is cut off, and the added one makes up for it. With seconds = 2 at
    // 12:00:00.900 the result is 12:00:03.000, 2.1 s ahead; at 12:00:00.000 it is a full 3 s.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + seconds + 1);
}

} // namespace

class TestTaskDaemonBus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The fake client learns this path from its environment, and the test reads the file back
        // from the same place.
        m_fakeClientOutput = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
            + QStringLiteral("/fake-client-recinfo");
        // m_bus.address() is read while the arguments are built, before start runs, so the address
        // has to be known by then. Pointing the login manager variable at the private bus lets a
        // FakeLoginManager served there receive the power requests.
        QVERIFY2(
            m_bus.start({ { QString::fromLatin1(TaskDaemonConfig::loginManagerBusVariable()), m_bus.address() },
                { fakeClientOutputVariable, m_fakeClientOutput }, { fakeClientDelayVariable, fakeClientDelayMs } }),
            qPrintable(m_bus.errorString()));
        QVERIFY(install(testProgram()));
    }

    // Each test meets a daemon that has not run yet, and no task list.
    void init()
    {
        // Ended before its files go, so that the next daemon starts from the emptied folder and
        // not from a list still in memory.
        if (daemonRuns())
            QVERIFY(killDaemon());
        // Does nothing to a real folder. It clears the plain file that editsAnswerWhetherStored
        // puts in the folder's place, in case that test ended early.
        QFile::remove(TaskDaemonConfig::dataFolder());
        QDir data(TaskDaemonConfig::dataFolder());
        // The star also takes copies with a longer name, such as a list set aside as damaged.
        // Without the folder the list of entries is empty and the loop does not run.
        for (const QString& file : data.entryList({ QStringLiteral("tasks.json*") }, QDir::Files))
            QVERIFY(data.remove(file));
    }

    void firstCallStartsInstalledDaemon()
    {
        // With no daemon on the bus beforehand, the answer to getVersion can only come from one
        // the bus has started.
        QVERIFY(!daemonRuns());
        QCOMPARE(callDaemon(QStringLiteral("getVersion")).arguments().value(0).toString(), QStringLiteral("6.0"));
        const qint64 pid = daemonPid();
        // Links are resolved on both sides, so a build folder reached through a symbolic link
        // compares equal.
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath(),
            QFileInfo(QStringLiteral(TASK_DAEMON_PROGRAM)).canonicalFilePath());
        // Started by the bus, it was told which bus that is.
        const QList<QByteArray> environment
            = testfiles::readFile(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0');
        // The entries in environ are separated by zero bytes. Only the beginning is compared,
        // because a bus may add more, such as its guid, behind the address.
        QVERIFY(std::any_of(environment.cbegin(), environment.cend(), [this](const QByteArray& variable) {
            return variable.startsWith("DBUS_STARTER_ADDRESS=" + m_bus.address().toUtf8());
        }));
        QVERIFY(logText().contains(QStringLiteral("serving as ") + serviceName()));

        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), { autostartFile() });
        QVERIFY(validate.waitForFinished(callTimeoutMs));
        QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
        // The line breaks on both sides demand a whole line, so a longer key that ends in
        // NoDisplay would not pass.
        QVERIFY(testfiles::readFile(autostartFile()).contains("\nNoDisplay=true\n"));
    }

    // Both files carry the daemon's path so that the bus and the desktop start it from there.
    void pathWithBlanksAndQuotesStartsDaemon()
    {
        // Blanks, both kinds of quotes, a dollar sign and a backslash each need care in a shell
        // script, a service file or a desktop entry. $HOME is part of the folder's name and must
        // not be expanded.
        const QString folder = QDir::homePath() + QStringLiteral("/my \"programs\" $HOME/it's \\ here");
        const QString program = folder + QStringLiteral("/task daemon");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QStringLiteral(TASK_DAEMON_PROGRAM), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The same awkward path as the program that may register.
        const ScriptResult installed
            = runScript(QStringLiteral("install_TaskXPC.sh"), { serviceName(), program, program });
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.errorOutput));

        QVERIFY(callDaemon(QStringLiteral("getVersion")).type() == QDBusMessage::ReplyMessage);
        // Links are resolved on the left side only, so the test's home folder must not itself lead
        // through a symbolic link.
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(daemonPid())).canonicalFilePath(), program);
        // The first entry is the daemon's own path, the second the program that may register. A
        // path split at its blanks would give more than two entries, and leftover quoting would
        // change their text.
        QCOMPARE(commandLine(daemonPid()), QStringList({ program, program }));

        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), { autostartFile() });
        QVERIFY(validate.waitForFinished(callTimeoutMs));
        QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
        // Where gio is not installed, this part is skipped and the test still passes on the checks
        // above.
        if (!QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) {
            // Launched as a desktop launches it, the entry runs the same program.
            QVERIFY(killDaemon());
            QProcess launcher;
            // The launched daemon inherits this environment from gio and so finds the private bus.
            launcher.setProcessEnvironment(m_bus.sessionEnvironment());
            launcher.start(QStringLiteral("gio"), { QStringLiteral("launch"), autostartFile() });
            QVERIFY(launcher.waitForFinished(callTimeoutMs));
            QVERIFY2(launcher.exitCode() == 0, launcher.readAllStandardError().constData());
            // The earlier daemon was killed, and asking the bus who owns a name starts nothing, so
            // the name can come back only through the launch. gio may return before that, hence
            // the polling.
            QTRY_VERIFY_WITH_TIMEOUT(daemonRuns(), callTimeoutMs);
            QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(daemonPid())).canonicalFilePath(), program);
            QCOMPARE(commandLine(daemonPid()), QStringList({ program, program }));
        }

        // The tests that follow expect the daemon at its usual path and this test as the program
        // that may register.
        QVERIFY(install(testProgram()));
    }

    void installRefusesWhatItCannotDo_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("daemon");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("unwritableVariable");
        const QString daemon = QStringLiteral(TASK_DAEMON_PROGRAM);
        const QString program = testProgram();
        const QString home = QDir::homePath();
        // Each row spoils one argument or one folder and leaves the others valid, so the refusal
        // can be traced to that one.
        QTest::newRow("not executable") << serviceName() << home + "/plain file" << program << QString();
        QTest::newRow("a folder") << serviceName() << home << program << QString();
        QTest::newRow("no such file") << serviceName() << home + "/missing" << program << QString();
        QTest::newRow("line break in the path") << serviceName() << home + "/line\nbreak" << program << QString();
        QTest::newRow("program not executable") << serviceName() << daemon << home + "/plain file" << QString();
        QTest::newRow("no program") << serviceName() << daemon << QString() << QString();
        QTest::newRow("line break in the program's path")
            << serviceName() << daemon << home + "/line\nbreak" << QString();
        QTest::newRow("a path as service name") << "../../escaped.Name" << daemon << program << QString();
        QTest::newRow("services folder not writable") << serviceName() << daemon << program << "XDG_DATA_HOME";
        QTest::newRow("autostart folder not writable") << serviceName() << daemon << program << "XDG_CONFIG_HOME";
    }
    void installRefusesWhatItCannotDo()
    {
        QFETCH(QString, service);
        QFETCH(QString, daemon);
        QFETCH(QString, program);
        QFETCH(QString, unwritableVariable);
        const QString home = QDir::homePath();
        // The home folder outlives a row, so the first row creates both files and the later ones
        // find them.
        if (!QFileInfo::exists(home + "/plain file")) {
            testfiles::writeFile(home + "/plain file", "#!/bin/sh\n");
            testfiles::writeFile(home + "/line\nbreak", "#!/bin/sh\n");
            // Made executable, so that the line break in its name is the only reason left to
            // refuse it.
            QVERIFY(QFile::setPermissions(home + "/line\nbreak", QFile::ReadOwner | QFile::ExeOwner));
        }

        // A new folder for each row, so that nothing an earlier row wrote can be mistaken for this
        // one's.
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QProcessEnvironment environment = m_bus.sessionEnvironment();
        // Neither folder exists yet. The script would have to create them, which makes their
        // absence a sign that it wrote nothing.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), elsewhere.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), elsewhere.filePath(QStringLiteral("config")));
        if (!unwritableVariable.isEmpty()) {
            // A path under a plain file cannot be written, not even by root.
            testfiles::writeFile(elsewhere.filePath(QStringLiteral("file")), "x");
            // Replaces only the one variable the row names; the other folder stays writable.
            environment.insert(unwritableVariable, elsewhere.filePath(QStringLiteral("file/under")));
        }
        const ScriptResult result
            = runScript(QStringLiteral("install_TaskXPC.sh"), { service, daemon, program }, environment);
        // Exactly 1 is asked for, since a script that hangs or crashes gives -1 and must not pass
        // as a refusal.
        QCOMPARE(result.exitCode, 1);
        QVERIFY(!result.errorOutput.trimmed().isEmpty());
        // Checked for bad arguments only, which must be refused before anything is written. With
        // an unwritable autostart folder the script may already have created the data folder.
        if (unwritableVariable.isEmpty())
            QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("data"))));
    }

    void secondDaemonLeavesNameToFirst()
    {
        QVERIFY(callDaemon(QStringLiteral("getVersion")).type() == QDBusMessage::ReplyMessage);
        const qint64 first = daemonPid();
        // The file is the first daemon's: the second must not even read it, or it would move it aside.
        testfiles::writeFile(TaskDaemonConfig::tasksFilePath(), "not the second daemon's business");
        QProcess second;
        // The same session environment leads the second daemon to the same bus, where the name is
        // already taken.
        second.setProcessEnvironment(m_bus.sessionEnvironment());
        second.start(QStringLiteral(TASK_DAEMON_PROGRAM), QStringList());
        QVERIFY(second.waitForFinished(callTimeoutMs));
        // Finding the name taken is no failure: the second daemon ends by itself with 0.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(daemonPid(), first);
        QVERIFY(logText().contains(QStringLiteral("another task daemon owns")));
        QVERIFY(!QFileInfo::exists(TaskDaemonConfig::tasksFilePath() + ".damaged"));
    }

    // Edits arrive as calls nobody waits for; what is read back follows them in order.
    void editsReadBackInOrder()
    {
        // The texts hold quotes, line breaks, a tab, outer blanks, backslashes and letters beyond
        // ASCII, so any trimming or double escaping on the way would show in the comparison.
        const StoredTask first { QStringLiteral("morning \"stand-up\""), true, true, QStringLiteral("0,1,0,1,0,0,0"),
            QStringLiteral("01-05-2026 09:00:00"), QStringLiteral("{\n    \"recwhat\": 1,\n    \"stop\": 2\n}\n") };
        const StoredTask second { QStringLiteral("  Aufnahme \u00fc \u5f55\u5236 "), false, false, QString(),
            QStringLiteral("12-31-2026 23:59:59"), QStringLiteral("{\"t\":\"\\u00e9 '\\\\'\"}") };
        const StoredTask third { QStringLiteral("third"), true, false, QStringLiteral(" 1,1"),
            QStringLiteral("06-10-2026 14:00:00"), QString() };
        for (const StoredTask& task : { first, second, third })
            sendAdd(task);
        StoredTask renamed = second;
        renamed.name = QStringLiteral("renamed \t second");
        renamed.enable = true;
        sendToDaemon(QStringLiteral("changeTaskOldName"),
            { second.name, renamed.name, renamed.enable, renamed.repeat, renamed.week, renamed.date, renamed.recinfo });
        StoredTask replaced = first;
        replaced.recinfo = QStringLiteral("{}");
        // Adding under a name that is already in the list replaces that task in its place instead
        // of appending a second one.
        sendAdd(replaced);
        sendToDaemon(QStringLiteral("removeTask"), { third.name });
        sendToDaemon(QStringLiteral("removeTask"), { QStringLiteral("nobody") });
        // Changing an unknown name must not create a task. If it did, "third", removed just above,
        // would be back in the list.
        sendToDaemon(QStringLiteral("changeTaskOldName"),
            { QStringLiteral("nobody"), third.name, true, false, QString(), third.date, QString() });

        // The three adds give first, second, third. The rename and the second add change two of
        // them in place, and the removal takes the last, which leaves replaced and renamed in that
        // order.
        QCOMPARE(readTasks(), QVector<StoredTask>({ replaced, renamed }));
        // The index goes out as an unsigned 64-bit number, D-Bus type t; a plain int would be sent
        // as type i.
        const QDBusMessage info = callDaemon(QStringLiteral("getTaskInfo"), { QVariant::fromValue(qulonglong(0)) });
        // Name, enable, repeat, week, date and recinfo: two truth values among four strings, in
        // the order readTasks takes them.
        QCOMPARE(info.signature(), QStringLiteral("sbbsss"));
        QCOMPARE(callDaemon(QStringLiteral("getTaskArrayCount")).signature(), QStringLiteral("t"));
        // Two tasks are left, at 0 and 1, so 2 is the first index past the end.
        const QDBusMessage outside = callDaemon(QStringLiteral("getTaskInfo"), { QVariant::fromValue(qulonglong(2)) });
        QCOMPARE(outside.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(outside.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }

    void listSurvivesKilledDaemon()
    {
        const StoredTask a { QStringLiteral("a"), true, false, QString(), QStringLiteral("06-10-2030 14:00:00"),
            QStringLiteral("{\"a\":1}") };
        const StoredTask b { QStringLiteral("b"), false, true, QStringLiteral("1,1,1,1,1,1,1"),
            QStringLiteral("06-10-2026 08:00:00"), QStringLiteral("{\"b\":2}") };
        sendAdd(a);
        sendAdd(b);
        // This read is answered after both edits, so neither is still on its way when the daemon
        // is killed.
        QCOMPARE(readTasks(), QVector<StoredTask>({ a, b }));
        const qint64 before = daemonPid();
        QVERIFY(killDaemon());
        // The first call of this read makes the bus start a new daemon, which can know the tasks
        // only from the file.
        QCOMPARE(readTasks(), QVector<StoredTask>({ a, b }));
        QVERIFY(daemonPid() != before);
    }

    void damagedListIsSetAside()
    {
        // JSON cut off in the middle of a string, as an interrupted write could leave it.
        const QByteArray damaged = "[{\"name\": \"half written";
        // No daemon has run since init, so the folder may be missing. The file has to be in place
        // before the first call starts the daemon that reads it.
        QVERIFY(QDir().mkpath(TaskDaemonConfig::dataFolder()));
        testfiles::writeFile(TaskDaemonConfig::tasksFilePath(), damaged);

        QCOMPARE(readTasks(), QVector<StoredTask>());
        QCOMPARE(testfiles::readFile(TaskDaemonConfig::tasksFilePath() + ".damaged"), damaged);
        QVERIFY(logText().contains(QStringLiteral("is damaged")));
        const StoredTask fresh { QStringLiteral("fresh"), true, false, QString(), QStringLiteral("06-10-2030 14:00:00"),
            QStringLiteral("{}") };
        sendAdd(fresh);
        QCOMPARE(readTasks(), QVector<StoredTask>({ fresh }));
        // Storing the new list must leave the copy set aside byte for byte as it was.
        QCOMPARE(testfiles::readFile(TaskDaemonConfig::tasksFilePath() + ".damaged"), damaged);
    }

    void dueTaskReachesRegisteredClient()
    {
        RecordingClient client;
        // A connection of its own gives the client a bus name apart from the one that sends the
        // edits.
        QDBusConnection clientBus = m_bus.connect(QStringLiteral("client"));
        QVERIFY(clientBus.registerObject(TaskDaemonConfig::clientObjectPath(), TaskDaemonConfig::clientInterface(),
            &client, QDBusConnection::ExportAllSlots));
        // Sent over clientBus, because the task is to arrive on the connection that registered.
        // The path given is the installed program's, which here is the test itself.
        const QDBusMessage registered = callDaemon(
            QStringLiteral("connectUsebundleid"), { QStringLiteral("org.vuviro.Test"), testProgram() }, clientBus);
        QCOMPARE(registered.arguments().value(0), QVariant(true));
        QCOMPARE(callDaemon(QStringLiteral("getbundleid")).arguments().value(0).toString(),
            QStringLiteral("org.vuviro.Test"));

        // Two to three seconds ahead, which leaves time for the three adds to arrive before the
        // tasks fall due.
        const QDateTime start = wholeSecondsAhead(2);
        const QString recinfo = QStringLiteral("{\"recwhat\": 1, \"title\": \"\u00e9 \\\"due\\\"\"}");
        sendAdd({ QStringLiteral("due"), true, false, QString(), startText(start), recinfo });
        sendAdd({ QStringLiteral("disabled"), false, false, QString(), startText(start), QStringLiteral("{}") });
        // A repeating task with all seven weekdays off, so it must not run although its date and
        // time match.
        sendAdd({ QStringLiteral("no weekday"), true, true, QStringLiteral("0,0,0,0,0,0,0"), startText(start),
            QStringLiteral("{}") });

        // The macro keeps the event loop running, without which the client's slot would not be
        // called. Five seconds cover the longest start, three seconds ahead, with room to spare.
        QTRY_COMPARE_WITH_TIMEOUT(client.deliveries.size(), 1, 5000);
        QCOMPARE(client.deliveries.at(0).recinfo, recinfo);
        // The start lies on a whole second, so the text sent to the daemon lost nothing, and a
        // negative value would really mean too early.
        const qint64 lateMs = start.msecsTo(client.deliveries.at(0).arrival);
        QVERIFY2(lateMs >= 0 && lateMs < 1000, qPrintable(QStringLiteral("arrived %1 ms after its start").arg(lateMs)));
        // The client was alive, so the task went straight to it and the daemon waits for no
        // started program.
        QCOMPARE(callDaemon(QStringLiteral("getWaitTaskStart")).arguments().value(0), QVariant(false));

        // The others, due at the same moment, would have come right behind it.
        callDaemon(QStringLiteral("getVersion"), {}, clientBus);
        // Lets the event loop run so that a stray delivery would reach the slot before the count
        // is checked again.
        QTest::qWait(200);
        QCOMPARE(client.deliveries.size(), 1);
        m_bus.disconnect(QStringLiteral("client"));
    }

    void dueTaskStartsProgramWhenNoClientIsAlive()
    {
        // The daemon starts the installed program for a due task, so the fake client takes the
        // test's place here.
        QVERIFY(install(QStringLiteral(FAKE_CLIENT_PROGRAM)));
        // Another process cannot register under the installed program's path.
        const QDBusMessage impostor = callDaemon(QStringLiteral("connectUsebundleid"),
            { QStringLiteral("org.vuviro.Impostor"), QStringLiteral(FAKE_CLIENT_PROGRAM) });
        QCOMPARE(impostor.arguments().value(0), QVariant(false));
        // The refused registration left no name behind.
        QCOMPARE(callDaemon(QStringLiteral("getbundleid")).arguments().value(0).toString(), QString());

        // The program registered, then ended.
        QFile::remove(m_fakeClientOutput);
        QProcess program;
        QProcessEnvironment environment = m_bus.sessionEnvironment();
        // The first run registers at once; the 700 ms are needed only for the run that the daemon
        // starts itself.
        environment.insert(fakeClientDelayVariable, QStringLiteral("0"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(FAKE_CLIENT_PROGRAM), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(callDaemon(QStringLiteral("getbundleid")).arguments().value(0).toString(),
            QStringLiteral("org.vuviro.FakeClient"), callTimeoutMs);
        // Killed after registering, so the daemon still has a registration on record but no living
        // client behind it when the task falls due.
        program.kill();
        QVERIFY(program.waitForFinished(callTimeoutMs));

        const QString recinfo = QStringLiteral("{\"recwhat\": 4, \"note\": \"started for me \u2713\"}");
        sendAdd({ QStringLiteral("launch"), true, false, QString(), startText(wholeSecondsAhead(2)), recinfo });
        // True from the moment the program is started until it registers. Its 700 ms delay keeps
        // this long enough for the polling to catch it.
        QTRY_VERIFY_WITH_TIMEOUT(callDaemon(QStringLiteral("getWaitTaskStart")).arguments().value(0).toBool(), 5000);
        // The file was removed above, and the killed run received no task, so it can come only
        // from the run the daemon started.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_fakeClientOutput), 5000);
        QCOMPARE(QString::fromUtf8(testfiles::readFile(m_fakeClientOutput)), recinfo);
        QCOMPARE(callDaemon(QStringLiteral("getWaitTaskStart")).arguments().value(0), QVariant(false));
        // Gives the later tests back an installation under which this test may register.
        QVERIFY(install(testProgram()));
    }

    // The delivery itself, with a short limit in place of the daemon's minute.
    void startedProgramThatNeverRegistersLosesTask()
    {
        QDBusConnection deliveryBus = m_bus.connect(QStringLiteral("delivery"));
        // The object lives in the test's own process, so no daemon takes part, and 300 ms are
        // enough to reach the limit.
        TaskDelivery delivery(deliveryBus, 300ms);
        delivery.deliver(QStringLiteral("no program known"), QStringLiteral("{}"));
        // No client has registered yet, so there is no path to start, and a task without one is
        // not waited for.
        QVERIFY(!delivery.isWaitingForClient());

        // A bus does not give a unique name out twice, so the name of a closed connection stands
        // for a client that has ended.
        const QString goneName = m_bus.connect(QStringLiteral("gone")).baseService();
        m_bus.disconnect(QStringLiteral("gone"));
        // The bus drops the name a little after the disconnect. Until then the client would still
        // look alive.
        QTRY_VERIFY(!deliveryBus.interface()->isServiceRegistered(goneName).value());
        // /bin/true starts, ends at once and never registers, which is just the program this test
        // needs.
        delivery.clientRegistered(goneName, QStringLiteral("/bin/true"));
        delivery.deliver(QStringLiteral("late"), QStringLiteral("{\"late\":1}"));
        // The event loop has not run since deliver, so the 300 ms limit cannot have struck yet.
        QVERIFY(delivery.isWaitingForClient());
        QTRY_VERIFY_WITH_TIMEOUT(!delivery.isWaitingForClient(), 2000);

        // A program that registers after the limit gets only what falls due from then on.
        RecordingClient client;
        QDBusConnection clientBus = m_bus.connect(QStringLiteral("client"));
        QVERIFY(clientBus.registerObject(TaskDaemonConfig::clientObjectPath(), TaskDaemonConfig::clientInterface(),
            &client, QDBusConnection::ExportAllSlots));
        delivery.clientRegistered(clientBus.baseService(), QStringLiteral("/bin/true"));
        delivery.deliver(QStringLiteral("next"), QStringLiteral("{\"next\":1}"));
        // One delivery, and it is "next": the task that fell due before the limit was dropped, not
        // kept for a later client.
        QTRY_COMPARE(client.deliveries.size(), 1);
        QCOMPARE(client.deliveries.at(0).recinfo, QStringLiteral("{\"next\":1}"));
        m_bus.disconnect(QStringLiteral("client"));
        m_bus.disconnect(QStringLiteral("delivery"));
    }

    void shutdownAndSleepReachLoginManager()
    {
        FakeLoginManager manager;
        QVERIFY(serveLoginManager(manager));
        // Power requests are taken only from the registered program, as foreignPeerIsRefused
        // shows, so the test has to register first.
        QVERIFY(registerTestProgram());

        sendToDaemon(QStringLiteral("systemShutdown"));
        sendToDaemon(QStringLiteral("systemSleep"));
        // Both requests come over one connection and so arrive in the order they were sent. false
        // asks the login manager not to prompt the user for authorization.
        QTRY_COMPARE(manager.calls, QStringList({ "PowerOff(false)", "Suspend(false)" }));

        manager.refuse = true;
        sendToDaemon(QStringLiteral("systemSleep"));
        // sendToDaemon waits for no answer, so the refusal can be seen only in the log.
        QTRY_VERIFY(logText().contains(QStringLiteral("Suspend refused by the login manager")));
        m_bus.disconnect(QStringLiteral("login1"));
    }

    void foreignPeerIsRefused()
    {
        FakeLoginManager manager;
        QVERIFY(serveLoginManager(manager));
        QVERIFY(registerTestProgram());

        QDBusConnection intruder = m_bus.connect(QStringLiteral("intruder"));
        // None of the three is the installed program's path: two are other programs and one is
        // empty.
        for (const QString& path : { QStringLiteral("/bin/sh"), QStringLiteral(FAKE_CLIENT_PROGRAM), QString() }) {
            const QDBusMessage registered = callDaemon(
                QStringLiteral("connectUsebundleid"), { QStringLiteral("org.vuviro.Intruder"), path }, intruder);
            QCOMPARE(registered.arguments().value(0), QVariant(false));
        }
        for (const QString& method : { QStringLiteral("systemShutdown"), QStringLiteral("systemSleep") }) {
            // A blocking call, because the refusal comes back as an error reply, which
            // sendToDaemon would not see.
            const QDBusMessage answer = callDaemon(method, {}, intruder);
            QCOMPARE(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        }
        // The failed attempts have not pushed out the program that registered before.
        QCOMPARE(callDaemon(QStringLiteral("getbundleid")).arguments().value(0).toString(),
            QStringLiteral("org.vuviro.Test"));
        // The program's own request comes after the refused ones: it is the only one to arrive.
        sendToDaemon(QStringLiteral("systemSleep"));
        QTRY_COMPARE(manager.calls, QStringList({ "Suspend(false)" }));
        m_bus.disconnect(QStringLiteral("intruder"));
        m_bus.disconnect(QStringLiteral("login1"));
    }

    void editsAnswerWhetherStored()
    {
        const StoredTask task { QStringLiteral("a"), true, false, QString(), QStringLiteral("06-10-2030 14:00:00"),
            QStringLiteral("{}") };
        StoredTask renamed = task;
        renamed.name = QStringLiteral("b");
        const QVariantList add { task.name, task.enable, task.repeat, task.week, task.date, task.recinfo };
        const QVariantList change { task.name, renamed.name, renamed.enable, renamed.repeat, renamed.week, renamed.date,
            renamed.recinfo };
        const QVariantList changeBack { renamed.name, task.name, task.enable, task.repeat, task.week, task.date,
            task.recinfo };
        QCOMPARE(editAnswer(QStringLiteral("addTaskName"), add), QVariant(true));
        QCOMPARE(editAnswer(QStringLiteral("changeTaskOldName"), change), QVariant(true));
        // The same change again finds no "a" any more, as the first one made it "b", and so
        // answers false.
        QCOMPARE(editAnswer(QStringLiteral("changeTaskOldName"), change), QVariant(false));
        QCOMPARE(editAnswer(QStringLiteral("removeTask"), { renamed.name }), QVariant(true));
        // Removing a name that is not there still answers true: the stored list is as the caller
        // wants it.
        QCOMPARE(editAnswer(QStringLiteral("removeTask"), { renamed.name }), QVariant(true));

        // A plain file where the daemon's folder belongs: nobody can write there, not even root.
        QVERIFY(killDaemon());
        QVERIFY(QDir(TaskDaemonConfig::dataFolder()).removeRecursively());
        testfiles::writeFile(TaskDaemonConfig::dataFolder(), "");
        // The folder cannot be created over a plain file, so the list cannot be stored and the
        // answer is false.
        QCOMPARE(editAnswer(QStringLiteral("addTaskName"), add), QVariant(false));
        QCOMPARE(editAnswer(QStringLiteral("changeTaskOldName"), change), QVariant(false));
        // The change back starts from "b", which would be in the list only if the failed change
        // above had been kept in memory.
        QCOMPARE(editAnswer(QStringLiteral("changeTaskOldName"), changeBack), QVariant(false));
        // The name is absent here too, yet the answer is false, unlike the second removal above,
        // because the list cannot be stored.
        QCOMPARE(editAnswer(QStringLiteral("removeTask"), { task.name }), QVariant(false));
        // Edits that could not be stored are not kept in memory either.
        QCOMPARE(readTasks(), QVector<StoredTask>());
        QVERIFY(killDaemon());
        QVERIFY(QFile::remove(TaskDaemonConfig::dataFolder()));
    }

    // Last: the daemon is no longer installed afterwards.
    void uninstallStopsDaemonAndKeepsTasks()
    {
        const StoredTask kept { QStringLiteral("kept"), true, false, QString(), QStringLiteral("06-10-2030 14:00:00"),
            QStringLiteral("{}") };
        sendAdd(kept);
        QCOMPARE(readTasks(), QVector<StoredTask>({ kept }));

        const ScriptResult removed = runScript(QStringLiteral("uninstall_TaskXPC.sh"), { serviceName() });
        QVERIFY2(removed.exitCode == 0, qPrintable(removed.errorOutput));
        // Checked without polling: the script has to return only after the daemon has given up its
        // name.
        QVERIFY(!daemonRuns());
        QVERIFY(logText().contains(QStringLiteral("asked to quit")));
        QVERIFY(!QFileInfo::exists(serviceFile()));
        QVERIFY(!QFileInfo::exists(autostartFile()));
        QVERIFY(testfiles::readFile(TaskDaemonConfig::tasksFilePath()).contains("\"kept\""));

        // Installed but not running: asking it to quit must not start it.
        QVERIFY(install(testProgram()));
        // The log goes on through the whole run, so the starts are counted before and after
        // instead of looking for a single line.
        const int starts = logText().count(QStringLiteral("task daemon starting"));
        QVERIFY2(runScript(QStringLiteral("uninstall_TaskXPC.sh"), { serviceName() }).exitCode == 0,
            "second uninstall failed");
        QCOMPARE(logText().count(QStringLiteral("task daemon starting")), starts);
        QVERIFY(!QFileInfo::exists(serviceFile()));
    }

private:
    static QString serviceName() { return TaskDaemonConfig::serviceName(); }

    // The test itself plays the program that may register, unless a test installs another.
    static QString testProgram() { return QCoreApplication::applicationFilePath(); }

    // Gives back a bool instead of checking itself, because QVERIFY leaves only the function it
    // stands in. The callers put it in their own QVERIFY and so stop there.
    bool install(const QString& program)
    {
        const ScriptResult installed = runScript(
            QStringLiteral("install_TaskXPC.sh"), { serviceName(), QStringLiteral(TASK_DAEMON_PROGRAM), program });
        if (installed.exitCode != 0)
            qWarning("install failed: %s", qPrintable(installed.errorOutput));
        return installed.exitCode == 0;
    }

    // Puts manager on the test bus as the login manager, on a connection named "login1".
    bool serveLoginManager(FakeLoginManager& manager)
    {
        QDBusConnection login = m_bus.connect(QStringLiteral("login1"));
        // The object is exported before the name is taken, so a call sent to the name finds it.
        return login.registerObject(QStringLiteral("/org/freedesktop/login1"),
                   QStringLiteral("org.freedesktop.login1.Manager"), &manager, QDBusConnection::ExportAllSlots)
            && login.registerService(QStringLiteral("org.freedesktop.login1"));
    }

    // Registers the test's own connection, which sends the edits and the power requests.
    bool registerTestProgram()
    {
        return callDaemon(QStringLiteral("connectUsebundleid"), { QStringLiteral("org.vuviro.Test"), testProgram() })
            .arguments()
            .value(0)
            .toBool();
    }

    QVariant editAnswer(const QString& method, const QVariantList& arguments)
    {
        return callDaemon(method, arguments).arguments().value(0);
    }

    static QStringList commandLine(qint64 pid)
    {
        QStringList arguments;
        // Each argument in cmdline ends with a zero byte, so splitting "a\0b\0" gives "a", "b" and
        // an empty piece, which is dropped below.
        for (const QByteArray& argument : testfiles::readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0'))
            arguments << QString::fromLocal8Bit(argument);
        arguments.removeLast();
        return arguments;
    }

    static QString serviceFile()
    {
        // The per-user folder where a session bus looks for service files. It follows the
        // environment of the test process, so the scripts must see the same data folder.
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/dbus-1/services/") + serviceName() + QStringLiteral(".service");
    }

    static QString autostartFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
            + serviceName() + QStringLiteral(".desktop");
    }

    // Read anew at each call, so a polling macro sees the lines added since its last try.
    static QString logText() { return QString::fromUtf8(testfiles::readFile(TaskDaemonConfig::logFilePath())); }

    // The bus keeps the order of messages from one connection to one receiver, so a read sent
    // under this name is handled after the edits sent before it.
    QDBusConnection testBus() { return m_bus.connect(QStringLiteral("test")); }

    QDBusMessage callDaemon(const QString& method, const QVariantList& arguments = {})
    {
        return callDaemon(method, arguments, testBus());
    }

    // A call to the service name makes the bus start the daemon if none runs and one is installed.
    // A check that must not start it uses daemonRuns instead.
    QDBusMessage callDaemon(const QString& method, const QVariantList& arguments, QDBusConnection connection)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            serviceName(), TaskDaemonConfig::daemonObjectPath(), TaskDaemonConfig::daemonInterface(), method);
        call.setArguments(arguments);
        // Waits without running the event loop, so calls to objects the test has exported are
        // handled only later, in a QTRY macro or a qWait.
        return connection.call(call, QDBus::Block, callTimeoutMs);
    }

    // As the program sends edits and power requests: without waiting for an answer.
    void sendToDaemon(const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            serviceName(), TaskDaemonConfig::daemonObjectPath(), TaskDaemonConfig::daemonInterface(), method);
        call.setArguments(arguments);
        // True means only that the message was queued. What the daemon made of it shows in a later
        // read or in the log.
        QVERIFY(testBus().send(call));
    }

    void sendAdd(const StoredTask& task)
    {
        // The arguments go by position, in the same order in which getTaskInfo gives them back.
        sendToDaemon(
            QStringLiteral("addTaskName"), { task.name, task.enable, task.repeat, task.week, task.date, task.recinfo });
    }

    QVector<StoredTask> readTasks()
    {
        QVector<StoredTask> tasks;
        // An answer without a number counts as 0 and gives an empty list.
        const qulonglong count = callDaemon(QStringLiteral("getTaskArrayCount")).arguments().value(0).toULongLong();
        for (qulonglong index = 0; index < count; ++index) {
            const QVariantList values
                = callDaemon(QStringLiteral("getTaskInfo"), { QVariant::fromValue(index) }).arguments();
            // An answer that is not a whole task ends the loop, and the list that comes back is
            // too short to match the expected one.
            if (values.size() != 6)
                break;
            tasks.append({ values.at(0).toString(), values.at(1).toBool(), values.at(2).toBool(),
                values.at(3).toString(), values.at(4).toString(), values.at(5).toString() });
        }
        return tasks;
    }

    // Puts the question to the bus and not to the daemon, so it does not start one.
    bool daemonRuns() { return testBus().interface()->isServiceRegistered(serviceName()).value(); }

    qint64 daemonPid() { return testBus().interface()->servicePid(serviceName()).value(); }

    bool killDaemon()
    {
        const qint64 pid = daemonPid();
        // A pid of 0 would make kill signal the test's own process group, hence the check. SIGKILL
        // leaves the daemon no chance to save or tidy up. The wait lasts until the bus has dropped
        // the name, so that the next call starts a new daemon.
        return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0
            && QTest::qWaitFor([this] { return !daemonRuns(); }, callTimeoutMs);
    }

    ScriptResult runScript(const QString& name, const QStringList& arguments)
    {
        return runScript(name, arguments, m_bus.sessionEnvironment());
    }

    ScriptResult runScript(const QString& name, const QStringList& arguments, const QProcessEnvironment& environment)
    {
        QProcess script;
        script.setProcessEnvironment(environment);
        // Run through bash by its full path, so the script needs no execute permission and does
        // not depend on the working folder.
        script.start(QStringLiteral("bash"), QStringList { QStringLiteral(TASKXPC_FOLDER "/") + name } + arguments);
        ScriptResult result;
        if (script.waitForFinished(10000) && script.exitStatus() == QProcess::NormalExit)
            result.exitCode = script.exitCode();
        // Read even when the script failed or ran out of time, so that the test's message can show
        // what it said.
        result.errorOutput = QString::fromLocal8Bit(script.readAllStandardError());
        return result;
    }

    // One bus for all tests. Connections on it are opened by name, and a test that opens one of
    // its own closes it again.
    PrivateBus m_bus;
    QString m_fakeClientOutput;
};

// Gives the tests a QCoreApplication, which the bus connections, timers and applicationFilePath
// need, without asking for a display.
QTEST_GUILESS_MAIN(TestTaskDaemonBus)
#include "tst_taskdaemon_bus.moc"
