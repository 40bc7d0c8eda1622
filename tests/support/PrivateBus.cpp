/*
 * Runs a separate dbus-daemon on a socket of its own and cleans up after it. start() puts a mark
 * unique to this bus into the daemon's environment, which the services inherit and pass on to
 * their children; stop() finds them by that mark in /proc, kills them and then the daemon.
 * Connections are remembered by name so that stop() can close them first.
 */
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
// Marks, in their environment, every process that the bus starts and everything they start.
const char* const markVariable = "VUDORAVE_PRIVATE_BUS";
// Applies to each single wait, not to the start as a whole.
constexpr int startTimeoutMs = 5000;

// The process id separates test programs running at once, the counter the buses within one: the
// second bus of process 4242 gets "private-bus-4242-2".
QString uniqueSocketPath()
{
    static int count = 0;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QStringLiteral("%1/private-bus-%2-%3").arg(folder).arg(QCoreApplication::applicationPid()).arg(++count);
}
} // namespace

PrivateBus::PrivateBus()
    : m_socketPath(uniqueSocketPath())
    , m_address(QStringLiteral("unix:path=") + m_socketPath)
    , m_mark(m_socketPath)
{
}

PrivateBus::~PrivateBus()
{
    stop();
}

bool PrivateBus::start(const QMap<QString, QString>& extraEnvironment)
{
    QProcessEnvironment environment = sessionEnvironment();
    for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
        environment.insert(it.key(), it.value());
    // Set after the caller's variables, so that none of them can replace the mark stop() depends
    // on.
    environment.insert(QString::fromLatin1(markVariable), m_mark);
    m_daemon.setProcessEnvironment(environment);
    // What the bus and its services say on standard error shows in the test's output.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
            QStringLiteral("--address=") + m_address });
    if (!m_daemon.waitForStarted(startTimeoutMs)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    // It prints its address once it listens.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(startTimeoutMs)) {
            m_error = QStringLiteral("dbus-daemon printed no address");
            stop();
            return false;
        }
    }
    // Services share its standard output: keep the pipe from filling up.
    QObject::connect(&m_daemon, &QProcess::readyReadStandardOutput, [this] { m_daemon.readAllStandardOutput(); });
    return true;
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    if (!m_connectionNames.contains(name))
        m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

void PrivateBus::disconnect(const QString& name)
{
    m_connectionNames.removeAll(name);
    QDBusConnection::disconnectFromBus(name);
}

QProcessEnvironment PrivateBus::sessionEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // A test that was itself started by a bus would otherwise hand on that bus's starter
    // variables.
    environment.remove(QStringLiteral("DBUS_STARTER_ADDRESS"));
    environment.remove(QStringLiteral("DBUS_STARTER_BUS_TYPE"));
    return environment;
}

QList<qint64> PrivateBus::startedProcesses() const
{
    // Whole entries are compared, so the mark ending in "-1" does not match a bus whose mark ends
    // in "-12".
    const QByteArray wanted = QByteArray(markVariable) + '=' + QFile::encodeName(m_mark);
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // The daemon carries the mark too, but stop() ends it separately.
        if (!isPid || pid == m_daemon.processId() || pid == QCoreApplication::applicationPid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        // A process may have ended since the listing, or belong to another user.
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        if (environ.readAll().split('\0').contains(wanted))
            found.append(pid);
    }
    return found;
}

void PrivateBus::stop()
{
    for (const QString& name : qAsConst(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    m_connectionNames.clear();
    // Reached when the bus never ran or was stopped before, which makes a second call harmless.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    for (const qint64 pid : startedProcesses())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    m_daemon.kill();
    m_daemon.waitForFinished(startTimeoutMs);
    // A killed daemon gets no chance to remove its socket file.
    QFile::remove(m_socketPath);
}
