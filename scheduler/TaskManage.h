#pragma once

#include "TaskInfo.h"
#include "engine/RecordEnums.h"
#include "recorder/RecordingSession.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class TaskClientCall;

// The program's side of scheduled recording: the task list as the task daemon last reported it,
// every edit forwarded to the daemon, due tasks handed to the main window, the stop rule of a
// task's recording and the completion action after it (also for the recording-length timer).
class TaskManage : public QObject {
    Q_OBJECT
public:
    static TaskManage* instance();
    // Deletes the scheduler; the next instance() starts afresh.
    static void release();
    // What creates the daemon client; tests put a fake here. Null restores the session-bus client.
    using ClientFactory = std::function<std::unique_ptr<TaskClientCall>()>;
    static void setClientFactory(ClientFactory factory);

    ~TaskManage() override;

    // Connects to the daemon and loads its list; blocks until the daemon answers or fails, 3 s at most,
    // and goes on without tasks when the list does not arrive whole in that time.
    void connectXPCServer();
    void reConnectXPCServer();
    // Whether the daemon is linked and speaks the program's protocol version.
    bool isConnected();
    // Connected, and at least one task is armed.
    bool isOpenTask();
    bool isWaitTaskStart();

    QList<TaskInfo> getLstTaskInfo() const;
    // The first task of that name; a new task when none has it.
    TaskInfo getTaskInfo(const QString& name) const;
    bool existRepeatName(const QString& name) const;
    // base, or base with "(n)", "(n + 1)", ... appended: the first name no task has.
    QString getNoRepeatName(const QString& base, int n) const;

    void addTaskInfo(const TaskInfo& task);
    void changeTaskInfo(const QString& oldName, const TaskInfo& task);
    void deleteTaskInfo(const QString& name);
    // Sends the last edit again after a reconnection, unless the reloaded list already shows it.
    void reReportInfo();

    // A task is due: the main window is asked to record it, unless a recording or preview runs or
    // the text is not a complete task.
    void sendPerformTaskRecInfo(const QString& recinfo);
    // Whether the task that fired last is too old to start (more than 4 seconds).
    bool isOutOfDate();
    // Whether the current task's stop rule is met after seconds of recording.
    bool needStopRecord(qint64 seconds);
    // Runs the completion action behind the 30-second notice, after a recording has been saved.
    void taskCompleted(QWidget* parent, RecStopEvent event);
    void setMainWidBase(QWidget* frame);

    static QString convertRecInfo(const RecordInfo& info);
    static RecordInfo parseRecInfo(const QString& text);

    // Set while the running recording was started by a task; the recording session sets it.
    const RecordingFlag m_bTaskRecording { &RecordingSession::isStartedByTask };

signals:
    // A due task asks for a recording of this kind (1 video, 2 audio, 4 webcam).
    void sigStartRecord(int recWhat);

private:
    enum class EditKind { None, Add, Remove, Change };
    struct PendingEdit {
        EditKind kind = EditKind::None;
        TaskInfo task;
        QString oldName;
    };

    TaskManage() = default;
    void loadTaskList();
    // Tells the user, the first time only, that the daemon keeps edits in memory alone.
    void reportStoreFailed();
    bool listShows(const PendingEdit& edit) const;
    int indexOf(const QString& name) const;

    QList<TaskInfo> m_tasks;
    QWidget* m_frame = nullptr;
    PendingEdit m_pending;
    RecordInfo m_curRecInfo;
    // When the task that fired last fired; null until one has.
    QDateTime m_startTime;
    std::unique_ptr<TaskClientCall> m_client;
    bool m_storeFailureReported = false;
};
