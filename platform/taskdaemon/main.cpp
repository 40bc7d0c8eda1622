#include "Log.h"
#include "LoginManagerPower.h"
#include "TaskDaemonConfig.h"
#include "TaskDaemonService.h"
#include "TaskDelivery.h"
#include "TaskFiring.h"
#include "TaskStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>

#include <chrono>
#include <unistd.h>

namespace {
const char* const logTag = "TaskDaemon";

// How long a program started for a due task has to register before the task is dropped.
constexpr std::chrono::seconds clientStartLimit(60);

void openLog()
{
    QDir().mkpath(TaskDaemonConfig::dataFolder());
    const QByteArray path = QFile::encodeName(TaskDaemonConfig::logFilePath());
    if (!SetLogfile(path.constData()))
        Log(logTag, 2, "cannot open the log file %s; logging to standard error", path.constData());
    SetLogLevel(1);
}

void loadTasks(TaskStore& store)
{
    const TaskStore::LoadResult loaded = store.load();
    switch (loaded.outcome) {
    case TaskStore::LoadResult::Outcome::Loaded:
        Log(logTag, 1, "%d tasks read from %s", static_cast<int>(store.tasks().size()),
            qUtf8Printable(store.filePath()));
        break;
    case TaskStore::LoadResult::Outcome::NoFile:
        Log(logTag, 1, "no task list yet at %s", qUtf8Printable(store.filePath()));
        break;
    case TaskStore::LoadResult::Outcome::Damaged:
        if (loaded.setAsidePath.isEmpty())
            Log(logTag, 2, "task list %s is damaged (%s) and could not be moved aside; starting empty",
                qUtf8Printable(store.filePath()), qUtf8Printable(loaded.problem));
        else
            Log(logTag, 2, "task list %s is damaged (%s); kept as %s, starting empty", qUtf8Printable(store.filePath()),
                qUtf8Printable(loaded.problem), qUtf8Printable(loaded.setAsidePath));
        break;
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    openLog();
    Log(logTag, 1, "task daemon starting, protocol %s, pid %d", qUtf8Printable(TaskDaemonConfig::protocolVersion()),
        static_cast<int>(::getpid()));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Log(logTag, 2, "no session bus: %s", qUtf8Printable(bus.lastError().message()));
        return 1;
    }

    TaskStore store(TaskDaemonConfig::tasksFilePath());
    TaskFiring firing(store);
    if (!firing.isValid()) {
        Log(logTag, 2, "no timer from the system; tasks could never fire");
        return 1;
    }
    TaskDelivery delivery(bus, clientStartLimit);
    QObject::connect(&firing, &TaskFiring::taskDue, &delivery, &TaskDelivery::deliver);
    LoginManagerPower power;
    // The install gives the program that may register; a daemon installed without one serves the
    // list but starts nothing.
    const QString programPath = app.arguments().value(1);
    if (programPath.isEmpty())
        Log(logTag, 2, "no program was given at install: none can register until the task service is installed again");
    TaskDaemonService service(store, firing, delivery, power, programPath);

    // The object first: a call that started the daemon is delivered as soon as the name is taken.
    if (!service.registerOn(bus)) {
        Log(logTag, 2, "cannot export the daemon object: %s", qUtf8Printable(bus.lastError().message()));
        return 1;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned
        = bus.interface()->registerService(TaskDaemonConfig::serviceName(), QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
    if (!owned.isValid()) {
        Log(logTag, 2, "cannot take the name %s: %s", qUtf8Printable(TaskDaemonConfig::serviceName()),
            qUtf8Printable(owned.error().message()));
        return 1;
    }
    if (owned.value() != QDBusConnectionInterface::ServiceRegistered) {
        Log(logTag, 1, "another task daemon owns %s; leaving it the work",
            qUtf8Printable(TaskDaemonConfig::serviceName()));
        return 0;
    }
    Log(logTag, 1, "serving as %s", qUtf8Printable(TaskDaemonConfig::serviceName()));
    // Read only now that the name is ours, so that a second daemon never touches the file. Calls that
    // came meanwhile wait for the event loop.
    loadTasks(store);

    // The session ends with its bus: a daemon left without one could deliver nothing.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
        QStringLiteral("Disconnected"), &app, SLOT(quit()));

    firing.rearm();
    const int status = app.exec();
    Log(logTag, 1, "task daemon ends");
    return status;
}
