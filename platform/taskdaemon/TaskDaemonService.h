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
// Only the program given at install may register, and only its registered connection may shut
// down or suspend the computer. Each edit answers whether the list was stored.
class TaskDaemonService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // programPath: the program that may register, as given at install; empty lets none register.
    TaskDaemonService(
        TaskStore& store, TaskFiring& firing, TaskDelivery& delivery, LoginManagerPower& power, QString programPath);

    // Exports the slots at TaskDaemonConfig::daemonObjectPath().
    bool registerOn(QDBusConnection& bus);

public slots:
    QString getVersion();
    bool connectUsebundleid(const QString& bundleId, const QString& appPath);
    QString getbundleid();
    qulonglong getTaskArrayCount();
    QString getTaskInfo(qulonglong index, bool& enable, bool& repeat, QString& week, QString& date, QString& recinfo);
    bool removeTask(const QString& name);
    bool addTaskName(const QString& name, bool enable, bool repeat, const QString& week, const QString& date,
        const QString& recinfo);
    bool changeTaskOldName(const QString& oldName, const QString& newName, bool enable, bool repeat,
        const QString& week, const QString& date, const QString& recinfo);
    bool getWaitTaskStart();
    void systemShutdown();
    void systemSleep();
    void Quit();

private:
    // Whether the calling process runs the program given at install, from the path it claims.
    bool isInstalledProgram(const QString& appPath) const;
    // Whether the call comes from the registered program's connection; answers others with an error.
    bool acceptRegisteredCaller(const char* method);

    TaskStore& m_store;
    TaskFiring& m_firing;
    TaskDelivery& m_delivery;
    LoginManagerPower& m_power;
    QString m_programPath;
    QString m_bundleId;
};
