#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

class LoginManagerPower;
class TaskDelivery;
class TaskFiring;
class TaskStore;

// The daemon's face on the session bus: each slot is one method of TaskDaemonConfig::
// daemonInterface(), under the name the program calls. The work is done by the parts it is given.
class TaskDaemonService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    TaskDaemonService(TaskStore& store, TaskFiring& firing, TaskDelivery& delivery, LoginManagerPower& power);

    // Exports the slots at TaskDaemonConfig::daemonObjectPath().
    bool registerOn(QDBusConnection& bus);

public slots:
    QString getVersion();
    bool connectUsebundleid(const QString& bundleId, const QString& appPath);
    QString getbundleid();
    qulonglong getTaskArrayCount();
    QString getTaskInfo(qulonglong index, bool& enable, bool& repeat, QString& week, QString& date, QString& recinfo);
    void removeTask(const QString& name);
    void addTaskName(const QString& name, bool enable, bool repeat, const QString& week, const QString& date,
        const QString& recinfo);
    void changeTaskOldName(const QString& oldName, const QString& newName, bool enable, bool repeat,
        const QString& week, const QString& date, const QString& recinfo);
    bool getWaitTaskStart();
    void systemShutdown();
    void systemSleep();
    void Quit();

private:
    TaskStore& m_store;
    TaskFiring& m_firing;
    TaskDelivery& m_delivery;
    LoginManagerPower& m_power;
    QString m_bundleId;
};
