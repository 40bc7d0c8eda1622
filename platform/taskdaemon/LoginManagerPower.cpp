/*
 * Sends power-off and suspend requests to the login manager over D-Bus and logs how they end. Both
 * go through one method, which picks the bus, sends the call and leaves the answer to a watcher,
 * so the event loop must run for the outcome to be logged.
 */
#include "LoginManagerPower.h"

#include "Log.h"
#include "TaskDaemonConfig.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {
const char* const logTag = "TaskDaemon";

// Qt keeps the connection to a given address under this name, so a later request finds the same
// one again instead of opening another.
const QString connectionName = QStringLiteral("TaskDaemonLoginManagerBus");

QDBusConnection loginManagerBus()
{
    const QString address = qEnvironmentVariable(TaskDaemonConfig::loginManagerBusVariable());
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(address, connectionName);
}
} // namespace

void LoginManagerPower::powerOff()
{
    request(QStringLiteral("PowerOff"));
}

void LoginManagerPower::suspend()
{
    request(QStringLiteral("Suspend"));
}

void LoginManagerPower::request(const QString& method)
{
    QDBusConnection bus = loginManagerBus();
    if (!bus.isConnected()) {
        Log(logTag, 2, "%s not requested: no bus to the login manager (%s)", qUtf8Printable(method),
            qUtf8Printable(bus.lastError().message()));
        // Let the next request connect afresh.
        QDBusConnection::disconnectFromBus(connectionName);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"), method);
    call << false; // not interactive: nobody is there to answer a password prompt
    // The watcher is a child of this object, so it cannot outlive it; normally it deletes itself
    // once the answer has been logged.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [method](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            Log(logTag, 2, "%s refused by the login manager: %s", qUtf8Printable(method),
                qUtf8Printable(finished->error().message()));
        else
            Log(logTag, 1, "%s accepted by the login manager", qUtf8Printable(method));
        finished->deleteLater();
    });
    Log(logTag, 1, "%s requested", qUtf8Printable(method));
}
