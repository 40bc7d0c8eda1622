#pragma once

#include "library/RecordHistoryTool.h"

// The tool strip's task switch over the scheduler and its task-schedule window.
class TaskScheduleSwitch : public RecordHistoryTool::TaskSwitch {
public:
    bool isOn() const override;
    bool isReady() const override;
    void runScheduler(QWidget* parent) override;
};
