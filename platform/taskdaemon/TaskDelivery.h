#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <chrono>

// Hands due tasks to the program. The program that registered last receives them; when it is gone,
// the program is started again from the path it registered with, and the tasks wait for it to
// register, for a limited time.
class TaskDelivery : public QObject {
    Q_OBJECT
public:
    TaskDelivery(QDBusConnection bus, std::chrono::milliseconds clientStartLimit);

    // A program registered under its unique bus name. Its registration must have been answered
    // already: the tasks that waited for it are sent at once.
    void clientRegistered(const QString& busName, const QString& programPath);
    // Sends the task's recinfo to the program, or starts the program and keeps the task for it.
    void deliver(const QString& taskName, const QString& recinfo);
    // The unique bus name of the program that registered last; empty before any did.
    QString clientName() const { return m_clientName; }
    // True while a started program is awaited with tasks for it.
    bool isWaitingForClient() const { return m_clientStartTimer.isActive(); }

private:
    struct WaitingTask {
        QString name;
        QString recinfo;
    };

    bool isClientAlive() const;
    void send(const QString& taskName, const QString& recinfo);
    void dropWaitingTasks();

    QDBusConnection m_bus;
    QString m_clientName;
    QString m_programPath;
    QVector<WaitingTask> m_waiting;
    QTimer m_clientStartTimer;
};
