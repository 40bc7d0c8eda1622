/*
 * Answers the program's D-Bus calls by passing them on to the task store, the firing, the delivery
 * and the power control. Edits of the task list share one order: have due starts fired, change the
 * store, tell the firing about a removed or renamed task, then rearm it. The sender of the message
 * being handled decides who may register and who may power off or suspend, so those methods work
 * only inside a D-Bus call.
 */
#include "TaskDaemonService.h"

#include "Log.h"
#include "LoginManagerPower.h"
#include "TaskDaemonConfig.h"
#include "TaskDelivery.h"
#include "TaskFiring.h"
#include "TaskStore.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

namespace {
const char* const logTag = "TaskDaemon";

// Takes the error text from the store as it is now, so it belongs right after the edit whose
// result it logs.
void logEdit(const char* what, const QString& name, TaskStore::EditResult result, const TaskStore& store)
{
    switch (result) {
    case TaskStore::EditResult::Saved:
        Log(logTag, 1, "%s task '%s'", what, qUtf8Printable(name));
        break;
    case TaskStore::EditResult::UnknownName:
        Log(logTag, 1, "no task '%s' to %s; nothing changed", qUtf8Printable(name), what);
        break;
    case TaskStore::EditResult::NotSaved:
        Log(logTag, 2, "%s task '%s', but the list could not be saved to %s: %s", what, qUtf8Printable(name),
            qUtf8Printable(store.filePath()), qUtf8Printable(store.saveError()));
        break;
    }
}
} // namespace

// The path is resolved once here, so that later comparisons hold across symbolic links. A path
// that does not exist resolves to an empty text, and then no program can register.
TaskDaemonService::TaskDaemonService(
    TaskStore& store, TaskFiring& firing, TaskDelivery& delivery, LoginManagerPower& power, QString programPath)
    : m_store(store)
    , m_firing(firing)
    , m_delivery(delivery)
    , m_power(power)
    , m_programPath(QFileInfo(programPath).canonicalFilePath())
{
}

bool TaskDaemonService::registerOn(QDBusConnection& bus)
{
    // Exports the slots as a whole, so a public slot added to the class becomes callable on the
    // bus at once.
    return bus.registerObject(TaskDaemonConfig::daemonObjectPath(), TaskDaemonConfig::daemonInterface(), this,
        QDBusConnection::ExportAllSlots);
}

QString TaskDaemonService::getVersion()
{
    return TaskDaemonConfig::protocolVersion();
}

bool TaskDaemonService::connectUsebundleid(const QString& bundleId, const QString& appPath)
{
    // The registered path is started later for due tasks, and the registered connection may power
    // the computer off: neither is for any other program.
    if (!isInstalledProgram(appPath)) {
        Log(logTag, 2, "registration of %s refused: %s is not the program %s", qUtf8Printable(message().service()),
            qUtf8Printable(appPath), qUtf8Printable(m_programPath));
        return false;
    }
    // Kept only to be handed back by getbundleid(); no decision here depends on it.
    m_bundleId = bundleId;
    // Answer first: tasks that waited for this program follow the answer, so the program has finished
    // registering before they arrive.
    setDelayedReply(true);
    connection().send(message().createReply(true));
    m_delivery.clientRegistered(message().service(), appPath);
    // Qt does not send this value, because the reply was marked as delayed and has already gone
    // out.
    return true;
}

QString TaskDaemonService::getbundleid()
{
    return m_bundleId;
}

qulonglong TaskDaemonService::getTaskArrayCount()
{
    return static_cast<qulonglong>(m_store.tasks().size());
}

// The return value and the reference parameters together form one answer of six values, the name
// first and the others in parameter order.
QString TaskDaemonService::getTaskInfo(
    qulonglong index, bool& enable, bool& repeat, QString& week, QString& date, QString& recinfo)
{
    const QVector<StoredTask>& tasks = m_store.tasks();
    // Compared at full width before the cast to int below. With 3 tasks, index 4294967296 is
    // refused here, whereas the cast alone could turn it into 0.
    if (index >= static_cast<qulonglong>(tasks.size())) {
        sendErrorReply(QDBusError::InvalidArgs,
            QStringLiteral("no task at index %1: there are %2 tasks").arg(index).arg(tasks.size()));
        return {};
    }
    const StoredTask& task = tasks.at(static_cast<int>(index));
    enable = task.enable;
    repeat = task.repeat;
    week = task.week;
    date = task.date;
    recinfo = task.recinfo;
    return task.name;
}

// A removal of a task the list does not hold leaves the list as asked: it counts as stored.
bool TaskDaemonService::removeTask(const QString& name)
{
    // Comes before the edit, so that a start already due is handled with the list as it stood
    // until now.
    m_firing.fireDueStarts();
    const TaskStore::EditResult result = m_store.remove(name);
    // A removal that could not be saved is passed on too: only an unknown name means that the list
    // did not change.
    if (result != TaskStore::EditResult::UnknownName)
        m_firing.taskRemoved(name);
    logEdit("removed", name, result, m_store);
    m_firing.rearm();
    return result != TaskStore::EditResult::NotSaved;
}

bool TaskDaemonService::addTaskName(
    const QString& name, bool enable, bool repeat, const QString& week, const QString& date, const QString& recinfo)
{
    m_firing.fireDueStarts();
    const TaskStore::EditResult result = m_store.add({ name, enable, repeat, week, date, recinfo });
    logEdit("stored", name, result, m_store);
    m_firing.rearm();
    return result == TaskStore::EditResult::Saved;
}

bool TaskDaemonService::changeTaskOldName(const QString& oldName, const QString& newName, bool enable, bool repeat,
    const QString& week, const QString& date, const QString& recinfo)
{
    m_firing.fireDueStarts();
    const TaskStore::EditResult result = m_store.change(oldName, { newName, enable, repeat, week, date, recinfo });
    logEdit("changed", oldName, result, m_store);
    // As with a removal, a failed save does not hold this back, or the firing would go on using
    // the old name.
    if (result != TaskStore::EditResult::UnknownName && newName != oldName) {
        m_firing.taskRenamed(oldName, newName);
        Log(logTag, 1, "task '%s' is now named '%s'", qUtf8Printable(oldName), qUtf8Printable(newName));
    }
    m_firing.rearm();
    // Unlike a removal, a change of an unknown name answers false: the new values have not been
    // stored.
    return result == TaskStore::EditResult::Saved;
}

bool TaskDaemonService::getWaitTaskStart()
{
    return m_delivery.isWaitingForClient();
}

void TaskDaemonService::systemShutdown()
{
    if (acceptRegisteredCaller("systemShutdown"))
        m_power.powerOff();
}

void TaskDaemonService::systemSleep()
{
    if (acceptRegisteredCaller("systemSleep"))
        m_power.suspend();
}

void TaskDaemonService::Quit()
{
    Log(logTag, 1, "asked to quit");
    // Queued, so that the answer leaves before the event loop ends.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// Two tests must pass. The claimed path has to resolve to the installed program, and so does the
// executable of the process that owns the calling connection, since any process could claim the
// right path.
bool TaskDaemonService::isInstalledProgram(const QString& appPath) const
{
    if (m_programPath.isEmpty() || QFileInfo(appPath).canonicalFilePath() != m_programPath)
        return false;
    // The process id comes from the bus, not from the caller. If the process has ended meanwhile,
    // the reply is invalid or the link under /proc no longer resolves, and the answer is false.
    const QDBusReply<uint> pid = connection().interface()->servicePid(message().service());
    return pid.isValid()
        && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid.value())).canonicalFilePath() == m_programPath;
}

bool TaskDaemonService::acceptRegisteredCaller(const char* method)
{
    // Before the first registration the client name is empty and nobody matches. The comparison is
    // by connection, so a restarted program must register again before it may make these calls.
    if (!m_delivery.clientName().isEmpty() && message().service() == m_delivery.clientName())
        return true;
    Log(logTag, 2, "%s refused: %s is not the registered program", method, qUtf8Printable(message().service()));
    // This error takes the place of the normal reply, so the calling slot has only to return.
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only the registered program may call %1").arg(method));
    return false;
}
