/*
 * Stands in for the link to the task daemon, so that scheduler code can run without a bus. The
 * client keeps no tasks of its own: it reads and edits the FakeDaemon it was given, which a test
 * can alter at any moment, for example by making it unreachable. Edits are logged before
 * reachability is checked, so an attempt that changed nothing is still recorded.
 */
#pragma once

#include "scheduler/TaskClientCall.h"
#include "scheduler/TaskManage.h"

#include <QStringList>

// The task daemon as the scheduler sees it, in memory: a task list, whether the program is
// accepted, and a record of every call.
struct FakeDaemon {
    bool reachable = true;
    // checkVersion compares with this exact text, so any other value fails the check even while
    // the daemon is reachable.
    QString version = QStringLiteral("6.0");
    QList<TaskInfo> tasks;
    QStringList calls; // "add <name>", "change <old> -> <new>", "remove <name>", "shutdown", "sleep"
    bool waitTaskStart = false;
};

class FakeTaskClient : public TaskClientCall {
public:
    // Only a reference is kept, so the daemon must outlive the client.
    explicit FakeTaskClient(FakeDaemon& daemon)
        : TaskClientCall(QDBusConnection(QStringLiteral("no bus")))
        , m_daemon(daemon)
    {
    }

    bool createConnection() override { return true; }
    bool doConnecting() override
    {
        setLinkState(m_daemon.reachable);
        return m_daemon.reachable;
    }
    bool checkVersion() override { return m_daemon.reachable && m_daemon.version == QLatin1String("6.0"); }
    quint64 getTaskArrayCount() override { return m_daemon.reachable ? quint64(m_daemon.tasks.size()) : 0; }
    TaskInfo getTaskInfo(quint64 index) override
    {
        // Through the texts the daemon keeps, as the real link does.
        TaskInfo task = m_daemon.tasks.value(int(index));
        task.recInfo = TaskManage::parseRecInfo(TaskManage::convertRecInfo(task.recInfo));
        return task;
    }
    void addTask(const TaskInfo& task) override
    {
        m_daemon.calls << QStringLiteral("add ") + task.name;
        if (m_daemon.reachable)
            m_daemon.tasks.append(task);
    }
    void changeTask(const QString& oldName, const TaskInfo& task) override
    {
        m_daemon.calls << QStringLiteral("change %1 -> %2").arg(oldName, task.name);
        // An unknown old name changes nothing and is not reported; only the log shows the attempt.
        for (TaskInfo& stored : m_daemon.tasks) {
            if (m_daemon.reachable && stored.name == oldName)
                stored = task;
        }
    }
    void removeTask(const QString& name) override
    {
        m_daemon.calls << QStringLiteral("remove ") + name;
        // Removes just the first task of that name, whereas changeTask rewrites every match.
        for (int i = 0; m_daemon.reachable && i < m_daemon.tasks.size(); ++i) {
            if (m_daemon.tasks.at(i).name == name) {
                m_daemon.tasks.removeAt(i);
                break;
            }
        }
    }
    bool getWaitTaskStart() override { return m_daemon.waitTaskStart; }
    void systemShutdown() override { m_daemon.calls << QStringLiteral("shutdown"); }
    void systemSleep() override { m_daemon.calls << QStringLiteral("sleep"); }

private:
    FakeDaemon& m_daemon;
};
