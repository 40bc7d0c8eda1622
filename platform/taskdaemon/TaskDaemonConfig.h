#pragma once

#include <QStandardPaths>
#include <QString>

// What the task daemon and the program agree on.
namespace TaskDaemonConfig {
// The daemon's name on the session bus; its data folder is named after it.
inline QString serviceName()
{
    return QStringLiteral("org.vuviro.VuviroVudorave.TaskDaemon");
}

// The daemon's log, in its per-user data folder.
inline QString logFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + serviceName()
        + QStringLiteral("/XPCTaskDaemon.log");
}
} // namespace TaskDaemonConfig
