/*
 * Carries the scheduler's requests to the task daemon over D-Bus and hands the daemon's due tasks
 * to TaskManage. Requests whose answer is needed at once go through callBlocking, while edits and
 * power requests are sent asynchronously and finish in a watcher's handler. Both kinds of call,
 * the daemon's own calls and the loss of its bus name meet in one process-wide link flag, which
 * isConnecting reads. createConnection comes before doConnecting, so that this object is already
 * exported when the daemon learns of the program.
 */
#include "TaskClientCall.h"

#include "Log.h"
#include "RyProductInfo.h"
#include "TaskManage.h"
#include "platform/taskdaemon/TaskDaemonConfig.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

#include <algorithm>
#include <atomic>

namespace {
const char* const kTag = "TaskClint";
// A daemon that has not answered by then is taken as gone; the UI thread waits no longer.
constexpr int kBlockingCallTimeoutMs = 3000;

// Written when answers and failures arrive, read by the scheduler.
std::atomic<bool> linkState { false };

// A failed call takes the link down; a daemon the bus does not know at all (not installed) ends it
// for good, as an invalidated connection does.
void linkFailed(const QDBusMessage& reply)
{
    linkState = false;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
        Log(kTag, 1, "XPC connection invalidated");
}

QString bundleIdentifier()
{
    return QStringLiteral("org.vuviro.") + RyProductInfo::productNativeName();
}
} // namespace

TaskClientCall::TaskClientCall(const QDBusConnection& connection)
    : m_connection(connection)
{
}

TaskClientCall::~TaskClientCall()
{
    Log(kTag, 1, "dealloc");
    // Registration fails when the path is already taken; unregistering without this check would
    // then remove the other object's export.
    if (m_exported)
        m_connection.unregisterObject(TaskDaemonConfig::clientObjectPath());
}

bool TaskClientCall::createConnection()
{
    // This tells only that the bus is reachable; whether a daemon answers shows first in
    // doConnecting.
    if (!m_connection.isConnected()) {
        Log(kTag, 1, "XPC connection could not be created");
        return false;
    }
    Log(kTag, 1, "XPC connection created");
    // Only the Q_SCRIPTABLE slots are exported, so the other public methods cannot be called over
    // the bus.
    m_exported = m_connection.registerObject(TaskDaemonConfig::clientObjectPath(), TaskDaemonConfig::clientInterface(),
        this, QDBusConnection::ExportScriptableSlots);
    if (!m_exported) {
        Log(kTag, 1, "XPC interface could not be created");
        return false;
    }
    Log(kTag, 1, "XPC interface created");
    // The daemon leaving the bus ends the link, as an interrupted connection does.
    m_daemonWatcher = std::make_unique<QDBusServiceWatcher>(
        TaskDaemonConfig::serviceName(), m_connection, QDBusServiceWatcher::WatchForUnregistration);
    // Only the loss of the name is watched: a daemon that comes back raises the link through an
    // answered call or a call of its own.
    connect(m_daemonWatcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [] {
        setLinkState(false);
        Log(kTag, 1, "XPC connection interrupted");
    });
    Log(kTag, 1, "XPC connection resumed");
    return true;
}

bool TaskClientCall::doConnecting()
{
    const QString id = bundleIdentifier();
    Log(kTag, 1, "doConnecting get bid: %s", qUtf8Printable(id));
    const QDBusMessage reply = callBlocking(QStringLiteral("connectUsebundleid"), "connectUsebundleid err: %s",
        { id, QCoreApplication::applicationFilePath() });
    if (reply.type() == QDBusMessage::ReplyMessage) {
        // callBlocking has already raised the link because an answer came, so the answer's content
        // must overrule it: a reply of false ends with the link down. A reply without arguments
        // also reads as false.
        const bool accepted = reply.arguments().value(0).toBool();
        Log(kTag, 1, "connectUsebundleid: %d", int(accepted));
        setLinkState(accepted);
    }
    return isConnecting();
}

bool TaskClientCall::isConnecting() const
{
    return linkState;
}

bool TaskClientCall::checkVersion()
{
    // A daemon that refused the program may still tell its version, and that answer must not make
    // it look connected. A failed call still takes the link down.
    const QDBusMessage reply
        = callBlocking(QStringLiteral("getVersion"), "getVersion err: %s", {}, LinkOnReply::Unchanged);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    const QString version = reply.arguments().value(0).toString();
    Log(kTag, 1, "getVersion: %s,  local:%s", qUtf8Printable(version),
        qUtf8Printable(TaskDaemonConfig::protocolVersion()));
    return version == TaskDaemonConfig::protocolVersion();
}

quint64 TaskClientCall::getTaskArrayCount()
{
    const QDBusMessage reply = callBlocking(QStringLiteral("getTaskArrayCount"), "getTaskArrayCount err: %s");
    // A failed call gives the same 0 as an empty list; the link state tells the two apart.
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toULongLong() : 0;
}

TaskInfo TaskClientCall::getTaskInfo(quint64 index)
{
    const QDBusMessage reply = callBlocking(QStringLiteral("getTaskInfo"), "getTaskInfo err: %s", { index });
    const QVariantList values = reply.arguments();
    TaskInfo task;
    if (reply.type() != QDBusMessage::ReplyMessage || values.size() < 6)
        return task;
    // The six values come in the order in which addTask sends them, so a change to one side needs
    // the same change to the other.
    task.name = values.at(0).toString();
    task.enable = values.at(1).toBool();
    task.repeat = values.at(2).toBool();
    task.week = str2week(values.at(3).toString());
    task.date = values.at(4).toString();
    task.recInfo = TaskManage::parseRecInfo(values.at(5).toString());
    return task;
}

void TaskClientCall::addTask(const TaskInfo& task)
{
    callEdit(QStringLiteral("addTaskName"),
        { task.name, task.enable, task.repeat, week2Str(task.week), task.date,
            TaskManage::convertRecInfo(task.recInfo) },
        task.name);
}

void TaskClientCall::changeTask(const QString& oldName, const TaskInfo& task)
{
    // The old name goes first, for the daemon to find the task; a failed store is reported under
    // the new name.
    callEdit(QStringLiteral("changeTaskOldName"),
        { oldName, task.name, task.enable, task.repeat, week2Str(task.week), task.date,
            TaskManage::convertRecInfo(task.recInfo) },
        task.name);
}

void TaskClientCall::removeTask(const QString& name)
{
    callEdit(QStringLiteral("removeTask"), { name }, name);
}

QString TaskClientCall::getbundleid()
{
    const QDBusMessage reply = callBlocking(QStringLiteral("getbundleid"), "getbundleid err: %s");
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

bool TaskClientCall::getWaitTaskStart()
{
    const QDBusMessage reply = callBlocking(QStringLiteral("getWaitTaskStart"), "getWaitTaskStart err: %s");
    // A failed call counts as no task waiting.
    const bool waiting = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    Log(kTag, 1, "getWaitTaskStart: %d", int(waiting));
    return waiting;
}

void TaskClientCall::systemShutdown()
{
    callWithErrorLog(QStringLiteral("systemShutdown"), "systemShutdown err: %s");
}

void TaskClientCall::systemSleep()
{
    callWithErrorLog(QStringLiteral("systemSleep"), "systemSleep err: %s");
}

void TaskClientCall::setDeadline(QDeadlineTimer deadline)
{
    m_deadline = deadline;
}

void TaskClientCall::setLinkState(bool linked)
{
    linkState = linked;
}

void TaskClientCall::sendPerformTaskRecInfo(const QString& recinfo)
{
    if (!acceptCaller("sendPerformTaskRecInfo"))
        return;
    // A call from the daemon proves that it is there, so it raises the link again after an earlier
    // failure.
    setLinkState(true);
    Log(kTag, 1, "sendPerformTaskRecInfo %s", qUtf8Printable(recinfo));
    TaskManage::instance()->sendPerformTaskRecInfo(recinfo);
}

void TaskClientCall::checkActive()
{
    if (!acceptCaller("checkActive"))
        return;
    Log(kTag, 1, "checkActive");
    setLinkState(true);
}

QDBusMessage TaskClientCall::daemonCall(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(TaskDaemonConfig::serviceName(),
        TaskDaemonConfig::daemonObjectPath(), TaskDaemonConfig::daemonInterface(), method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage TaskClientCall::callBlocking(
    const QString& method, const char* errorLine, const QVariantList& arguments, LinkOnReply onReply)
{
    const QDBusMessage call = daemonCall(method, arguments);
    // isForever is tested first because remainingTime gives -1 for such a deadline, which would
    // fail every call. Successive calls share one deadline: with 3000 ms set, a registration that
    // takes 1200 ms leaves 1800 ms for the next call.
    const qint64 timeoutMs = m_deadline.isForever()
        ? kBlockingCallTimeoutMs
        : std::min<qint64>(m_deadline.remainingTime(), kBlockingCallTimeoutMs);
    // With no time left nothing is sent, and the error made here takes the same path as a real
    // one, link included.
    const QDBusMessage reply = timeoutMs > 0
        ? m_connection.call(call, QDBus::Block, int(timeoutMs))
        : call.createErrorReply(QDBusError::Timeout, QStringLiteral("no time left to wait for the daemon"));
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (onReply == LinkOnReply::Up)
            setLinkState(true);
    } else {
        // errorLine is used as the format, so it must hold exactly one %s, for the error text.
        Log(kTag, 1, errorLine, qUtf8Printable(reply.errorMessage()));
        linkFailed(reply);
    }
    return reply;
}

void TaskClientCall::callEdit(const QString& method, const QVariantList& arguments, const QString& taskName)
{
    // The watcher belongs to this object, so an answer that arrives after the client is destroyed
    // is not reported.
    auto* watcher = new QDBusPendingCallWatcher(
        m_connection.asyncCall(daemonCall(method, arguments), kBlockingCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method, taskName] {
        watcher->deleteLater();
        // A lost edit is sent again after the next reconnection; a daemon that answers nothing
        // (an older one) is taken at its word.
        const QDBusMessage reply = watcher->reply();
        // Only a reply whose first value reads as false gets past this check.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
            || reply.arguments().constFirst().toBool())
            return;
        Log(kTag, 1, "%s: the daemon did not store task '%s'", qUtf8Printable(method), qUtf8Printable(taskName));
        emit storeFailed(taskName);
    });
}

void TaskClientCall::callWithErrorLog(const QString& method, const char* errorLine)
{
    // The answer is awaited only for its error, and not on the UI thread's way.
    auto* watcher
        = new QDBusPendingCallWatcher(m_connection.asyncCall(daemonCall(method), kBlockingCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, errorLine] {
        // An error takes the link down, but a success does not raise it, unlike in callBlocking.
        // errorLine is kept as a bare pointer until then, so it must be a string literal.
        if (watcher->isError()) {
            Log(kTag, 1, errorLine, qUtf8Printable(watcher->error().message()));
            setLinkState(false);
        }
        watcher->deleteLater();
    });
}

bool TaskClientCall::acceptCaller(const char* method)
{
    // A direct call within the program has no bus message to check, and message() and connection()
    // may be used only while a bus call is served.
    if (!calledFromDBus())
        return true;
    // The owner is asked for on each call, since a restarted daemon gets a new unique name. Both
    // sides of the comparison are unique names, of the form ":1.42".
    const QDBusReply<QString> owner = connection().interface()->serviceOwner(TaskDaemonConfig::serviceName());
    if (owner.isValid() && owner.value() == message().service())
        return true;
    Log(kTag, 1, "%s refused: the caller %s is not the task daemon", method, qUtf8Printable(message().service()));
    // This also keeps Qt from sending its normal reply, so the slot only has to return.
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only the task daemon may call %1").arg(method));
    return false;
}
