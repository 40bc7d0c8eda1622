#include "TaskManage.h"

#include "Log.h"

namespace {
const char* const kLogTag = "TaskManage";
}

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

bool TaskManage::isOutOfDate()
{
    // No task has fired, so there is nothing fresh to start.
    return true;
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
