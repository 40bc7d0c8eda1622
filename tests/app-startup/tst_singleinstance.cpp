#include "RySettings.h"
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// Each case runs instances of the rule as separate processes: this program started again with
// "--instance <key>", which takes the rule, prints its outcome and holds the segment until its
// standard input closes or it is killed.
namespace {
const char* const kInstanceArgument = "--instance";

const char* outcomeName(SingleInstance::Outcome outcome)
{
    switch (outcome) {
    case SingleInstance::Outcome::Acquired:
        return "acquired";
    case SingleInstance::Outcome::AlreadyRunning:
        return "running";
    case SingleInstance::Outcome::Unavailable:
        return "unavailable";
    }
    return "?";
}

int runInstance(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    std::printf("%s\n", outcomeName(instance.acquire()));
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

// One instance process; started() has printed its outcome once outcome() returns.
class InstanceProcess {
public:
    explicit InstanceProcess(const QString& key, const QProcessEnvironment& environment = {})
    {
        if (!environment.isEmpty())
            m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationFilePath(), { kInstanceArgument, key });
    }
    ~InstanceProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    QString outcome()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    qint64 pid() const { return m_process.processId(); }
    void crash()
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

qint64 storedPid()
{
    // The instances wrote the store from other processes: read it afresh.
    RySettings::setStorePath(RySettings::storePath());
    return RySettings::applicationParam(QStringLiteral("pid"), 0).toLongLong();
}
} // namespace

class TstSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();

    void firstInstanceTakesNewSegment();
    void secondInstanceIsRefusedWhileFirstRuns();
    void crashedInstanceIsTakenOver();
    void unrelatedProcessWithStoredPidDoesNotBlock();
    void segmentThatCannotBeMadeSkipsTheRule();
    void startsAtOnceAllKeepTheRule();
    void leavingReleasesTheSegment();

private:
    QString m_key;
};

void TstSingleInstance::init()
{
    // A key of its own per case: a segment another case left must not decide this one.
    m_key
        = QStringLiteral("tst-single-%1-%2").arg(QCoreApplication::applicationPid()).arg(QTest::currentTestFunction());
    RySettings::setApplicationParam(QStringLiteral("pid"), 0);
}

void TstSingleInstance::firstInstanceTakesNewSegment()
{
    InstanceProcess first(m_key);
    QCOMPARE(first.outcome(), QStringLiteral("acquired"));
    QCOMPARE(storedPid(), first.pid());
}

void TstSingleInstance::secondInstanceIsRefusedWhileFirstRuns()
{
    InstanceProcess first(m_key);
    QCOMPARE(first.outcome(), QStringLiteral("acquired"));
    InstanceProcess second(m_key);
    QCOMPARE(second.outcome(), QStringLiteral("running"));
    QCOMPARE(storedPid(), first.pid());
}

void TstSingleInstance::crashedInstanceIsTakenOver()
{
    InstanceProcess crashed(m_key);
    QCOMPARE(crashed.outcome(), QStringLiteral("acquired"));
    crashed.crash();

    // The segment outlived its owner; the next start takes it and every start after that works.
    InstanceProcess next(m_key);
    QCOMPARE(next.outcome(), QStringLiteral("acquired"));
    QCOMPARE(storedPid(), next.pid());
    InstanceProcess third(m_key);
    QCOMPARE(third.outcome(), QStringLiteral("running"));
}

void TstSingleInstance::unrelatedProcessWithStoredPidDoesNotBlock()
{
    InstanceProcess holder(m_key);
    QCOMPARE(holder.outcome(), QStringLiteral("acquired"));
    // After a crash the stored pid may come to name another program.
    QProcess unrelated;
    unrelated.start(QStringLiteral("sleep"), { QStringLiteral("30") });
    QVERIFY(unrelated.waitForStarted());
    RySettings::setApplicationParam(QStringLiteral("pid"), unrelated.processId());

    InstanceProcess next(m_key);
    QCOMPARE(next.outcome(), QStringLiteral("acquired"));
    QCOMPARE(storedPid(), next.pid());
    unrelated.kill();
    unrelated.waitForFinished();
}

void TstSingleInstance::startsAtOnceAllKeepTheRule()
{
    // Starts at the same moment race between looking for the segment and making it: the one that
    // finds it made meanwhile still takes part in the rule instead of skipping it.
    for (int round = 0; round < 10; ++round) {
        const QString key = QStringLiteral("%1-%2").arg(m_key).arg(round);
        std::vector<std::unique_ptr<InstanceProcess>> starts;
        for (int i = 0; i < 8; ++i)
            starts.push_back(std::make_unique<InstanceProcess>(key));
        for (const std::unique_ptr<InstanceProcess>& start : starts)
            QVERIFY(start->outcome() != QStringLiteral("unavailable"));
    }
}

void TstSingleInstance::segmentThatCannotBeMadeSkipsTheRule()
{
    // The segment's key file lives in the temporary folder; nothing can be created in /proc, not
    // even by root.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/proc"));

    InstanceProcess instance(m_key, environment);
    QCOMPARE(instance.outcome(), QStringLiteral("unavailable"));
    QCOMPARE(storedPid(), 0);
}

void TstSingleInstance::leavingReleasesTheSegment()
{
    {
        InstanceProcess first(m_key);
        QCOMPARE(first.outcome(), QStringLiteral("acquired"));
    }
    // A clean exit removes the segment: the next instance makes a new one.
    QSharedMemory segment(m_key);
    QVERIFY(!segment.attach());
    QCOMPARE(segment.error(), QSharedMemory::NotFound);
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kInstanceArgument) == 0)
        return runInstance(argc, argv);
    QCoreApplication application(argc, argv);
    TstSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
