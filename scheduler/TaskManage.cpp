#include "TaskManage.h"

#include "DlgAutoShutdownTips.h"
#include "Log.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "TaskClientCall.h"
#include "foundation/Clock.h"
#include "foundation/StatusItem.h"
#include "recorder/RecordParameter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {
const char* const kTag = "TaskManage";
// A task handled later than this after it fired is dropped: its moment has passed.
constexpr qint32 kStartToleranceSeconds = 4;
// The exit action leaves the event loop once the notice's call has returned.
constexpr int kExitDelayMs = 1;
const char* const kStopTimeFormat = "MM-dd-yyyy hh:mm:ss";
// Start-up waits no longer for the daemon's registration and list, whatever the daemon answers.
constexpr qint64 kConnectLimitMs = 3000;
// Tasks are made one by one in the window; a daemon that counts more is not believed.
constexpr quint64 kMostTasks = 1000;

TaskManage* singleton = nullptr;

TaskManage::ClientFactory& clientFactory()
{
    static TaskManage::ClientFactory factory;
    return factory;
}

// Seconds from 1970 as the scheduler compares them: 32-bit, as the daemon's texts allow.
qint32 secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return qint32(quint32(to.toSecsSinceEpoch()) - quint32(from.toSecsSinceEpoch()));
}

// A task record as it comes back from the daemon, whose texts keep the stop time to the second.
TaskInfo asStored(TaskInfo task)
{
    task.recInfo = TaskManage::parseRecInfo(TaskManage::convertRecInfo(task.recInfo));
    return task;
}
// The record of a due task, only when its text holds every member the program writes, each of its
// type: a guess at a missing one could start a recording, or a shutdown after it, that nobody asked
// for. (The main window refuses a kind of recording it does not make.)
std::optional<RecordInfo> dueRecordOf(const QString& recinfo)
{
    const QJsonDocument document = QJsonDocument::fromJson(recinfo.toLocal8Bit());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    for (const char* key : { "recwhat", "stop", "length", "nloop", "completedtask" }) {
        if (!object.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    }
    if (!object.value(QStringLiteral("date")).isString() || !object.value(QStringLiteral("loop")).isBool())
        return std::nullopt;
    const RecordInfo info = TaskManage::parseRecInfo(recinfo);
    if (!info.date.isValid())
        return std::nullopt;
    return info;
}
} // namespace

TaskManage* TaskManage::instance()
{
    if (!singleton)
        singleton = new TaskManage();
    return singleton;
}

void TaskManage::release()
{
    delete singleton;
    singleton = nullptr;
}

void TaskManage::setClientFactory(ClientFactory factory)
{
    clientFactory() = std::move(factory);
}

TaskManage::~TaskManage() = default;

void TaskManage::connectXPCServer()
{
    m_client = clientFactory() ? clientFactory()() : std::make_unique<TaskClientCall>();
    connect(m_client.get(), &TaskClientCall::storeFailed, this, &TaskManage::reportStoreFailed);
    m_client->setDeadline(QDeadlineTimer(kConnectLimitMs));
    const bool accepted = m_client->createConnection() && m_client->doConnecting();
    m_tasks.clear();
    if (accepted)
        loadTaskList();
    m_client->setDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
}

void TaskManage::reConnectXPCServer()
{
    Log(kTag, 1, "reConnectXPCServer");
    m_client.reset();
    connectXPCServer();
}

void TaskManage::loadTaskList()
{
    const quint64 count = m_client->getTaskArrayCount();
    Log(kTag, 1, "initTaskInfoList task count: %llu", static_cast<unsigned long long>(count));
    if (count > kMostTasks) {
        Log(kTag, 2, "the daemon counts more than %llu tasks; going on without tasks",
            static_cast<unsigned long long>(kMostTasks));
        return;
    }
    QList<TaskInfo> tasks;
    for (quint64 index = 0; index < count; ++index) {
        const TaskInfo task = m_client->getTaskInfo(index);
        // A failed or late answer leaves a hole: no list rather than a wrong one.
        if (!m_client->isConnecting()) {
            Log(kTag, 2, "the task list did not arrive whole; going on without tasks");
            return;
        }
        tasks.append(task);
    }
    m_tasks = tasks;
}

void TaskManage::reportStoreFailed()
{
    if (m_storeFailureReported)
        return;
    m_storeFailureReported = true;
    RyMessageBox::warning(QApplication::activeWindow(), RyProductInfo::productName(),
        tr("The task service could not save the scheduled tasks. Your changes will be lost when it restarts."));
}

bool TaskManage::isConnected()
{
    return m_client && m_client->isConnecting() && m_client->checkVersion();
}

bool TaskManage::isOpenTask()
{
    if (!isConnected())
        return false;
    return std::any_of(m_tasks.cbegin(), m_tasks.cend(), [](const TaskInfo& task) { return task.enable; });
}

bool TaskManage::isWaitTaskStart()
{
    return m_client && m_client->getWaitTaskStart();
}

QList<TaskInfo> TaskManage::getLstTaskInfo() const
{
    return m_tasks;
}

TaskInfo TaskManage::getTaskInfo(const QString& name) const
{
    const int index = indexOf(name);
    return index >= 0 ? m_tasks.at(index) : TaskInfo();
}

bool TaskManage::existRepeatName(const QString& name) const
{
    return indexOf(name) >= 0;
}

QString TaskManage::getNoRepeatName(const QString& base, int n) const
{
    for (;; ++n) {
        const QString candidate = n == 0 ? base : base + QStringLiteral("(%1)").arg(n);
        if (!existRepeatName(candidate))
            return candidate;
    }
}

void TaskManage::addTaskInfo(const TaskInfo& task)
{
    m_pending = { EditKind::Add, task, QString() };
    m_tasks.append(task);
    if (m_client)
        m_client->addTask(task);
}

void TaskManage::changeTaskInfo(const QString& oldName, const TaskInfo& task)
{
    m_pending = { EditKind::Change, task, oldName };
    for (TaskInfo& stored : m_tasks) {
        if (stored.name != oldName)
            continue;
        stored = task;
        if (m_client)
            m_client->changeTask(oldName, task);
    }
}

void TaskManage::deleteTaskInfo(const QString& name)
{
    TaskInfo removed;
    removed.name = name;
    m_pending = { EditKind::Remove, removed, QString() };
    const int index = indexOf(name);
    if (index < 0)
        return;
    m_tasks.removeOne(m_tasks.at(index));
    if (m_client)
        m_client->removeTask(name);
}

void TaskManage::reReportInfo()
{
    const PendingEdit edit = m_pending;
    m_pending = {};
    // The edit reached the daemon when the reloaded list shows it: sending it again would list
    // an added task twice.
    if (listShows(edit))
        return;
    switch (edit.kind) {
    case EditKind::Add:
        addTaskInfo(edit.task);
        break;
    case EditKind::Remove:
        deleteTaskInfo(edit.task.name);
        break;
    case EditKind::Change:
        changeTaskInfo(edit.oldName, edit.task);
        break;
    case EditKind::None:
        break;
    }
    m_pending = {};
}

bool TaskManage::listShows(const PendingEdit& edit) const
{
    switch (edit.kind) {
    case EditKind::Add:
        return existRepeatName(edit.task.name);
    case EditKind::Remove:
        return !existRepeatName(edit.task.name);
    case EditKind::Change:
        return m_tasks.contains(asStored(edit.task));
    case EditKind::None:
        return true;
    }
    return true;
}

int TaskManage::indexOf(const QString& name) const
{
    for (int index = 0; index < m_tasks.size(); ++index) {
        if (m_tasks.at(index).name == name)
            return index;
    }
    return -1;
}

void TaskManage::sendPerformTaskRecInfo(const QString& recinfo)
{
    const RecordParameter* parameters = RecordParameter::instance();
    Log(kTag, 1, "sendPerformTaskRecInfo isRecording:%d,isPreviewing:%d", int(parameters->m_bRecording),
        int(parameters->m_bPreviewing));
    if (parameters->m_bRecording || parameters->m_bPreviewing)
        return;
    const std::optional<RecordInfo> due = dueRecordOf(recinfo);
    if (!due) {
        Log(kTag, 2, "sendPerformTaskRecInfo: not a complete task; ignored");
        return;
    }
    m_startTime = Clock::now();
    m_curRecInfo = *due;
    // The editor shows a repeating task's stop time as a time of day, but the record keeps the
    // day it was edited on: on a later day that stop time has passed before the recording starts.
    if (m_curRecInfo.stop == 1 && m_curRecInfo.date.isValid() && m_curRecInfo.date < m_startTime) {
        QDateTime next(m_startTime.date(), m_curRecInfo.date.time());
        if (next <= m_startTime)
            next = next.addDays(1);
        m_curRecInfo.date = next;
    }
    emit sigStartRecord(m_curRecInfo.recwhat);
}

bool TaskManage::isOutOfDate()
{
    // No task has fired, so there is nothing fresh to start.
    if (m_startTime.isNull())
        return true;
    return secondsBetween(m_startTime, Clock::now()) > kStartToleranceSeconds;
}

bool TaskManage::needStopRecord(qint64 seconds)
{
    bool reached = false;
    if (m_curRecInfo.stop == 2)
        reached = m_curRecInfo.length <= seconds;
    else if (m_curRecInfo.stop == 1)
        reached = secondsBetween(Clock::now(), m_curRecInfo.date) < 1;
    if (reached) {
        Log(kTag, 1, "needStopRecord stop way:%d -- duration: %lld -- stop date:%s", m_curRecInfo.stop,
            static_cast<long long>(seconds), qUtf8Printable(m_curRecInfo.date.toString(kStopTimeFormat)));
    }
    return reached;
}

void TaskManage::taskCompleted(QWidget* parent, RecStopEvent event)
{
    int action = event;
    if (m_bTaskRecording) {
        RecordingSession::instance()->endTask();
        action = m_curRecInfo.completedtask;
    }
    QString text;
    switch (action) {
    case RecStop_ShutDown:
        text = tr(
            "The recording is completed, and your computer will shut down automatically after 30 seconds. You can click the Cancel button to suspend.");
        break;
    case RecStop_Sleep:
        text = tr(
            "The recording is completed, and your computer will sleep automatically after 30 seconds. You can click the Cancel button to suspend the sleep.");
        break;
    case RecStop_Exit:
        text = tr(
            "The recording is completed, and your computer will exit automatically after 30 seconds. You can click the Cancel button to suspend the exit.");
        break;
    default:
        return;
    }
    const StatusMenuLock menuOff;
    bool accepted = false;
    {
        DlgAutoShutdownTips notice(text, parent);
        notice.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        notice.setAttribute(Qt::WA_TranslucentBackground);
        accepted = notice.exec() == QDialog::Accepted;
    }
    if (accepted) {
        switch (action) {
        case RecStop_Sleep:
            Log(kTag, 1, "taskCompleted systemSleep");
            if (m_client)
                m_client->systemSleep();
            break;
        case RecStop_Exit:
            Log(kTag, 1, "taskCompleted exit");
            QTimer::singleShot(kExitDelayMs, [] { QCoreApplication::exit(0); });
            break;
        case RecStop_ShutDown:
            Log(kTag, 1, "taskCompleted systemShutdown");
            if (m_client)
                m_client->systemShutdown();
            break;
        }
    }
}

void TaskManage::setMainWidBase(QWidget* frame)
{
    m_frame = frame;
}

QString TaskManage::convertRecInfo(const RecordInfo& info)
{
    QJsonObject object;
    object.insert(QStringLiteral("recwhat"), info.recwhat);
    object.insert(QStringLiteral("length"), QJsonValue::fromVariant(QVariant(info.length)));
    object.insert(QStringLiteral("stop"), QJsonValue::fromVariant(QVariant(info.stop)));
    // Whole seconds: the daemon's texts keep no more.
    object.insert(QStringLiteral("date"), info.date.toString(Qt::ISODate));
    object.insert(QStringLiteral("loop"), info.loop);
    object.insert(QStringLiteral("nloop"), info.nloop);
    object.insert(QStringLiteral("completedtask"), info.completedtask);
    return QString::fromLocal8Bit(QJsonDocument(object).toJson());
}

RecordInfo TaskManage::parseRecInfo(const QString& text)
{
    RecordInfo info;
    const QJsonDocument document = QJsonDocument::fromJson(text.toLocal8Bit());
    if (!document.isObject())
        return info;
    const QJsonObject object = document.object();
    info.recwhat = object.value(QStringLiteral("recwhat")).toInt();
    info.stop = object.value(QStringLiteral("stop")).toInt();
    info.nloop = object.value(QStringLiteral("nloop")).toInt();
    info.completedtask = object.value(QStringLiteral("completedtask")).toInt();
    info.length = object.value(QStringLiteral("length")).toVariant().toLongLong();
    info.date = object.value(QStringLiteral("date")).toVariant().toDateTime();
    info.loop = object.value(QStringLiteral("loop")).toBool();
    return info;
}
