#pragma once

#include "TaskInfo.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDeadlineTimer>
#include <QObject>

#include <memory>

class QDBusMessage;
class QDBusServiceWatcher;

// The program's one link to the task daemon on the session bus: each scheduler request is one call
// of the daemon, and the daemon delivers due tasks to this object, exported at the client path.
// Blocking calls wait at most a few seconds; the edits and the power requests do not hold the
// caller: an edit's answer comes later, and only a failed store is reported (storeFailed). Only the
// connection that owns the daemon's name may call this object. The methods are virtual so that
// tests can stand a fake in for the daemon.
class TaskClientCall : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit TaskClientCall(const QDBusConnection& connection = QDBusConnection::sessionBus());
    ~TaskClientCall() override;

    // Exports this object to the daemon and watches the daemon's name; false, logged, when the bus
    // or the export is not there.
    virtual bool createConnection();
    // Registers the program with the daemon; the link state after the answer.
    virtual bool doConnecting();
    // Whether the daemon accepted the program and nothing has failed since.
    virtual bool isConnecting() const;
    // Whether the daemon speaks the program's protocol version.
    virtual bool checkVersion();
    virtual quint64 getTaskArrayCount();
    // The task at index, from 0; a new task on error.
    virtual TaskInfo getTaskInfo(quint64 index);
    virtual void addTask(const TaskInfo& task);
    // Replaces the task of oldName, renaming it when task's name differs.
    virtual void changeTask(const QString& oldName, const TaskInfo& task);
    virtual void removeTask(const QString& name);
    virtual QString getbundleid();
    // Whether the daemon holds a due task until the program registers.
    virtual bool getWaitTaskStart();
    virtual void systemShutdown();
    virtual void systemSleep();

    // Blocking calls end by this moment at the latest, failing when it has passed; the default
    // puts no limit beyond each call's own.
    void setDeadline(QDeadlineTimer deadline);

    // The link state, shared by every instance; tests set it for their fakes.
    static void setLinkState(bool linked);

signals:
    // The daemon took an edit of the task but could not keep it: it is lost at the daemon's restart.
    void storeFailed(const QString& taskName);

public slots:
    // Called by the daemon: a task is due.
    Q_SCRIPTABLE void sendPerformTaskRecInfo(const QString& recinfo);
    // Called by the daemon to see that the program is there.
    Q_SCRIPTABLE void checkActive();

private:
    QDBusMessage daemonCall(const QString& method, const QVariantList& arguments = {}) const;
    // Whether an answer brings the link up; the version's answer leaves it as it is.
    enum class LinkOnReply { Up, Unchanged };
    // A blocking call; an error is logged under errorLine and takes the link down.
    QDBusMessage callBlocking(const QString& method, const char* errorLine, const QVariantList& arguments = {},
        LinkOnReply onReply = LinkOnReply::Up);
    // An edit: the caller goes on at once; a daemon's answer that it did not store it is reported.
    void callEdit(const QString& method, const QVariantList& arguments, const QString& taskName);
    void callWithErrorLog(const QString& method, const char* errorLine);
    // Whether the call being served comes from the connection that owns the daemon's name now;
    // answers any other caller with an error.
    bool acceptCaller(const char* method);

    QDBusConnection m_connection;
    std::unique_ptr<QDBusServiceWatcher> m_daemonWatcher;
    bool m_exported = false;
    QDeadlineTimer m_deadline { QDeadlineTimer::Forever };
};
