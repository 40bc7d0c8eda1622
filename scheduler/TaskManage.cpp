#include "TaskManage.h"

#include "Log.h"
#include "foundation/Clock.h"

namespace {
const char* const kLogTag = "TaskManage";
// A task handled later than this after it fired is dropped: its moment has passed.
const qint32 kStartToleranceSeconds = 4;
} // namespace

TaskManage* TaskManage::instance()
{
    // Lives until the process ends.
    static TaskManage manager;
    return &manager;
}

void TaskManage::connectXPCServer()
{
    Log(kLogTag, 1, "connectXPCServer: no task daemon is reached yet, running without scheduled tasks");
}

void TaskManage::setMainWidBase(MainWindowBase* frame)
{
    m_frame = frame;
}

bool TaskManage::isWaitTaskStart()
{
    return false;
}

void TaskManage::taskFired(int what)
{
    m_startTime = Clock::now();
    emit sigStartRecord(what);
}

bool TaskManage::isOutOfDate()
{
    // No task has fired, so there is nothing fresh to start.
    if (m_startTime.isNull())
        return true;
    const auto elapsedSeconds = static_cast<qint32>(Clock::now().toSecsSinceEpoch() - m_startTime.toSecsSinceEpoch());
    return elapsedSeconds > kStartToleranceSeconds;
}

bool TaskManage::needStopRecord(qint64)
{
    return false;
}

void TaskManage::taskCompleted(QWidget*, RecStopEvent event)
{
    const bool byTask = m_bTaskRecording;
    m_bTaskRecording = false;
    Log(kLogTag, 1, "taskCompleted task:%d event:%d: no completion action is carried out yet", byTask,
        static_cast<int>(event));
}
