/*
 * Both queries go straight to the one shared TaskManage, and runScheduler() blocks in a
 * window-modal dialog on the stack until it closes.
 */
#include "TaskScheduleSwitch.h"

#include "TaskManage.h"
#include "dlgTaskScheduler.h"

bool TaskScheduleSwitch::isOn() const
{
    return TaskManage::instance()->isOpenTask();
}

bool TaskScheduleSwitch::isReady() const
{
    return TaskManage::instance()->isConnected();
}

void TaskScheduleSwitch::runScheduler(QWidget* parent)
{
    dlgTaskScheduler taskDlg(parent);
    taskDlg.setWindowModality(Qt::WindowModal);
    taskDlg.show();
    taskDlg.exec();
}
