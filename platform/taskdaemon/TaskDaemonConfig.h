#pragma once

#include <QStandardPaths>
#include <QString>
#include <QStringList>

// What the task daemon and the program agree on: names on the session bus, the protocol's
// version and the daemon's files. The program's native name comes from the build
// (VUDORAVE_PRODUCT_NATIVE_NAME), as does the daemon program's file name.
//
// The daemon, at object daemonObjectPath() with interface daemonInterface():
//   getVersion() -> s                     connectUsebundleid(s bundleId, s appPath) -> b
//   getbundleid() -> s                    getTaskArrayCount() -> t
//   getTaskInfo(t index) -> (s name, b enable, b repeat, s week, s date, s recinfo)
//   removeTask(s name) -> b               addTaskName(s name, b enable, b repeat, s week, s date, s recinfo) -> b
//   changeTaskOldName(s oldName, s newName, b enable, b repeat, s week, s date, s recinfo) -> b
//   getWaitTaskStart() -> b               systemShutdown()    systemSleep()    Quit()
// An edit answers true when the list is stored; systemShutdown and systemSleep answer an error to
// any connection but the registered program's.
// The program, at clientObjectPath() with interface clientInterface():
//   sendPerformTaskRecInfo(s recinfo)     checkActive()
namespace TaskDaemonConfig {

// The daemon's well-known name on the session bus, also the name of its service and autostart files.
inline QString serviceName()
{
    return QStringLiteral("org.vuviro." VUDORAVE_PRODUCT_NATIVE_NAME ".TaskDaemon");
}

inline QString daemonObjectPath()
{
    return QStringLiteral("/TaskDaemon");
}

inline QString daemonInterface()
{
    return serviceName();
}

inline QString clientObjectPath()
{
    return QStringLiteral("/ClientCallBack");
}

inline QString clientInterface()
{
    return QStringLiteral("org.vuviro." VUDORAVE_PRODUCT_NATIVE_NAME ".ClientCallBack");
}

// The protocol version both sides speak.
inline QString protocolVersion()
{
    return QStringLiteral("6.0");
}

// The daemon program's file name; it lies beside the program's host in bin/.
inline QString daemonProgramName()
{
    return QStringLiteral(VUDORAVE_TASK_DAEMON_NAME);
}

// The daemon's per-user folder, holding its task list and its log.
inline QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/" VUDORAVE_PRODUCT_NATIVE_NAME "/TaskDaemon");
}

inline QString tasksFilePath()
{
    return dataFolder() + QStringLiteral("/tasks.json");
}

inline QString logFilePath()
{
    return dataFolder() + QStringLiteral("/XPCTaskDaemon.log");
}

// When set, the address of the bus on which the daemon reaches the login manager (tests' fake
// one); otherwise the system bus.
inline const char* loginManagerBusVariable()
{
    return "VUDORAVE_LOGIN_MANAGER_BUS";
}

// The install and uninstall scripts, in the program's data folder. Install takes the service name,
// the daemon program's path and the path of the program that may register; uninstall takes the
// service name.
inline QString installScript()
{
    return QStringLiteral("TaskXPC/install_TaskXPC.sh");
}

inline QString uninstallScript()
{
    return QStringLiteral("TaskXPC/uninstall_TaskXPC.sh");
}

// The weekday text of a task read as a mask, bit 0 Sunday to bit 6 Saturday. Fewer than seven parts
// mean every day; otherwise part i sets bit i when it is exactly "1", and parts after the seventh
// are ignored.
inline int weekdayMask(const QString& week)
{
    constexpr int daysPerWeek = 7;
    constexpr int everyDay = 0x7f;
    const QStringList parts = week.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() < daysPerWeek)
        return everyDay;
    int mask = 0;
    for (int bit = 0; bit < daysPerWeek; ++bit) {
        if (parts.at(bit) == QLatin1String("1"))
            mask |= 1 << bit;
    }
    return mask;
}

} // namespace TaskDaemonConfig
