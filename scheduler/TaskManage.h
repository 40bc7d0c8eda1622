#pragma once

#include "engine/RecordEnums.h"

#include <QDateTime>
#include <QObject>

class MainWindowBase;
class QWidget;

// The program's side of scheduled recording. Until the task daemon is reached no task fires, so no
// recording is ever started or stopped by a task and no completion action is run.
class TaskManage : public QObject {
    Q_OBJECT
public:
    static TaskManage* instance();

    // Connects to the task daemon; start-up goes on whatever happens.
    void connectXPCServer();
    // Stores the frame window, the parent of the scheduler's windows.
    void setMainWidBase(MainWindowBase* frame);
    // Whether the daemon has a task waiting to start.
    bool isWaitTaskStart();
    // A task is due: its start time is now, and the main window is asked to record it.
    void taskFired(int what);
    // Whether the task that fired last is too old to start (more than 4 seconds); true before any fired.
    bool isOutOfDate();
    // Whether the current task's stop rule is met after seconds of recording.
    bool needStopRecord(qint64 seconds);
    // Runs the completion action after a recording has ended and been saved.
    void taskCompleted(QWidget* parent, RecStopEvent event);

    // Set while the running recording was started by a task.
    bool m_bTaskRecording = false;

signals:
    // A due task asks for a recording of this kind (1 video, 2 audio, 4 webcam).
    void sigStartRecord(int what);

private:
    TaskManage() = default;

    MainWindowBase* m_frame = nullptr;
    // When the task that fired last fired; null until one has.
    QDateTime m_startTime;
};
