#pragma once

#include <QDBusConnection>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A session bus of a test's own: a dbus-daemon in the test's runtime folder, whose session
// configuration starts services from $XDG_DATA_HOME/dbus-1/services. Services it starts take their
// environment from the bus, not from the caller, so the test gives the bus the variables they need.
// When it goes, it kills what the bus started, their children included, and then the bus.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Known before start(), so that it can go into the bus's own environment.
    QString address() const { return m_address; }

    // Starts the bus with the test's environment plus `extraEnvironment`. Services it starts find it
    // through DBUS_SESSION_BUS_ADDRESS and DBUS_STARTER_ADDRESS. False, with errorString(), when it
    // did not come up.
    bool start(const QMap<QString, QString>& extraEnvironment = {});
    QString errorString() const { return m_error; }

    // A connection of its own to the bus under `name`; the same name gives the same connection.
    QDBusConnection connect(const QString& name);
    // Closes the connection of that name, once no copy of it is left: its unique bus name goes away.
    void disconnect(const QString& name);

    // The test's environment with this bus as the session bus, for programs the test runs itself.
    QProcessEnvironment sessionEnvironment() const;

    // The processes the bus started, and theirs: they carry the bus's mark in their environment.
    QList<qint64> startedProcesses() const;

    // Kills every process the bus started, then the bus. The destructor does it too.
    void stop();

private:
    QString m_socketPath;
    QString m_address;
    QString m_mark;
    QString m_error;
    QProcess m_daemon;
    QStringList m_connectionNames;
};
