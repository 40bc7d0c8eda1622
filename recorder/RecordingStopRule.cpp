/*
 * Picks the one stop rule that applies: while a task records its answer is final, and the length
 * timer is not asked.
 */
#include "RecordingStopRule.h"

#include "RecordParameter.h"
#include "scheduler/TaskManage.h"

bool recordingStopRuleMet(qint64 seconds)
{
    TaskManage* tasks = TaskManage::instance();
    if (tasks->m_bTaskRecording)
        return tasks->needStopRecord(seconds);
    const RecordParameter* parameters = RecordParameter::instance();
    return parameters->timerEnable() && parameters->needStopRecord(seconds);
}
