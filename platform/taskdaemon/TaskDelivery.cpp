/*
 * Hands due tasks to the program over D-Bus and starts the program first when it is not running. A
 * task goes straight out while the registered client is on the bus; otherwise it may wait in a
 * queue, which the next registration sends off in order. A single-shot timer limits that wait and
 * drops the queue when it runs out. The path to start comes from the latest registration, so
 * before the first one there is nothing to start.
 */
#include "TaskDelivery.h"

#include "Log.h"
#include "TaskDaemonConfig.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>

#include <utility>

namespace {
const char* const logTag = "TaskDaemon";
}

TaskDelivery::TaskDelivery(QDBusConnection bus, std::chrono::milliseconds clientStartLimit)
    : m_bus(std::move(bus))
{
    m_clientStartTimer.setSingleShot(true);
    m_clientStartTimer.setInterval(clientStartLimit);
    connect(&m_clientStartTimer, &QTimer::timeout, this, &TaskDelivery::dropWaitingTasks);
}

void TaskDelivery::clientRegistered(const QString& busName, const QString& programPath)
{
    // Must be set before the queue is sent, because send() addresses whichever client is stored
    // here.
    m_clientName = busName;
    m_programPath = programPath;
    Log(logTag, 1, "client %s registered, program %s", qUtf8Printable(busName), qUtf8Printable(programPath));
    m_clientStartTimer.stop();
    // Empties the queue before the first send, so that the loop runs over a list of its own and no
    // task stays behind to go out twice.
    const QVector<WaitingTask> waiting = std::exchange(m_waiting, {});
    for (const WaitingTask& task : waiting)
        send(task.name, task.recinfo);
}

void TaskDelivery::deliver(const QString& taskName, const QString& recinfo)
{
    if (isClientAlive()) {
        send(taskName, recinfo);
        return;
    }
    // A start is already under way, so the task only joins the queue. If two tasks fall due while
    // the program is gone, the first starts it and the second comes here: one start, and the time
    // limit still counts from it.
    if (isWaitingForClient()) {
        m_waiting.append({ taskName, recinfo });
        return;
    }
    if (m_programPath.isEmpty()) {
        Log(logTag, 2, "task '%s' dropped: no program is running and none has registered a path to start",
            qUtf8Printable(taskName));
        return;
    }
    // The program runs detached and does not end with the daemon. Success means only that it was
    // started; whether it registers is left to the timer.
    if (!QProcess::startDetached(m_programPath, {})) {
        Log(logTag, 2, "task '%s' dropped: cannot start the program %s", qUtf8Printable(taskName),
            qUtf8Printable(m_programPath));
        return;
    }
    Log(logTag, 1, "started the program %s for task '%s'", qUtf8Printable(m_programPath), qUtf8Printable(taskName));
    m_waiting.append({ taskName, recinfo });
    m_clientStartTimer.start();
}

bool TaskDelivery::isClientAlive() const
{
    // A unique name never comes back once its connection has gone.
    return !m_clientName.isEmpty() && m_bus.interface()->isServiceRegistered(m_clientName).value();
}

void TaskDelivery::send(const QString& taskName, const QString& recinfo)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_clientName, TaskDaemonConfig::clientObjectPath(),
        TaskDaemonConfig::clientInterface(), QStringLiteral("sendPerformTaskRecInfo"));
    call << recinfo;
    // Never wait for the answer: the program may itself be waiting in a call to the daemon.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The client's name is captured as a copy, since another client may have registered by the
    // time the answer comes. A failed send is only logged; the task is not queued again.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [taskName, client = m_clientName](QDBusPendingCallWatcher* finished) {
            if (finished->isError())
                Log(logTag, 2, "task '%s' not received by %s: %s", qUtf8Printable(taskName), qUtf8Printable(client),
                    qUtf8Printable(finished->error().message()));
            finished->deleteLater();
        });
    Log(logTag, 1, "task '%s' sent to %s", qUtf8Printable(taskName), qUtf8Printable(m_clientName));
}

// Only the queue is cleared. The program path stays, so the next due task can try to start the
// program again.
void TaskDelivery::dropWaitingTasks()
{
    for (const WaitingTask& task : qAsConst(m_waiting))
        Log(logTag, 2, "task '%s' dropped: the started program did not register within %.1f s",
            qUtf8Printable(task.name), m_clientStartTimer.interval() / 1000.0);
    m_waiting.clear();
}
