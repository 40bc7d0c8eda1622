#pragma once

#include "engine/RecordEnums.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// Operating-system services beyond Qt: opening files, moving them, the process table, the system
// version, the desktop's settings programs and dock, and running installer scripts with
// administrator rights. What this system has no counterpart for (hiding other applications) is
// logged and skipped.
class OSServiceUtils {
public:
    OSServiceUtils() = delete;

    // Runs the installer (install non-zero) or uninstaller of the audio plug-in or of the task
    // daemon, from the program's data folder, as the user, and waits until it ends. The task
    // daemon's scripts get its bus name and, to install, its program's path. A record of the
    // command is left in folder/"command.sh". Returns the exit code times 256 (0 on success);
    // 127 * 256 when the script is missing, -1 when it crashed.
    static int UserExecute(const QString& folder, int install, bool audioDriver);
    // Runs a script and its arguments with administrator rights, all handed over as separate
    // arguments, never through a shell string. The status as UserExecute's.
    static int runScriptAsAdministrator(const QString& script, const QStringList& arguments = QStringList());
    // The program that grants administrator rights ("pkexec"); tests put a fake in its place.
    // An empty program restores pkexec.
    static void setPrivilegedRunner(const QString& program);
    // The shell that runs the scripts ("/bin/bash"); tests put a fake in its place, so that no
    // real installer runs. An empty program restores bash.
    static void setScriptShell(const QString& program);

    // Opens the file with its default application. When none opens it, a warning over parent
    // gives the file's path, with a button that copies it.
    static void executeFile(const QString& path, QWidget* parent);
    // Moves src to dst, replacing dst, creating dst's folder first; across file systems the file
    // is copied and the source removed. False with a log line when it did not move.
    static bool moveFile(const QString& src, const QString& dst);
    // Hides a file the way this system does: a name starting with a dot.
    static void setHiddenFile(const QString& path);
    // Asks the login manager to power the machine off.
    static void shutdown();
    // What carries a power request ("PowerOff") to the login manager; tests put a recorder here so
    // nothing is ever powered off. Null restores the login manager. The answer: whether it was taken.
    using PowerActionRunner = std::function<bool(const QString& method)>;
    static void setPowerActionRunner(PowerActionRunner runner);

    // Starts the desktop's settings program where the user looks after the permission; nothing
    // where none is installed or none governs it.
    static void openSetting(Privacy_Setting setting);
    static void beep();
    // False hides the desktop's panels or dock where the desktop has a setting for it (see
    // DockAutoHide), true puts back what was hidden; with nothing hidden, true does nothing.
    static void setDockHide(bool visible);
    // True while the dock shows, that is, nothing hidden by setDockHide(false) waits to come back.
    static bool dockIsHide();
    static void setHideDesktopIcon(bool restore);
    // "zh_CN", "zh_TW", "en", "fr", "de", "ja", "es" or "pt" for the user's first language, else "en".
    static QString getLocalLanguage();

    // A program of the desktop to start: its name on PATH and its arguments.
    struct DesktopCommand {
        QString program;
        QStringList arguments;
    };
    // The first of the commands whose program is on PATH; nullopt when none is.
    static std::optional<DesktopCommand> firstCommandOnPath(const QList<DesktopCommand>& commands);
    // Starts the command apart from this program; false when it could not start.
    static bool startDesktopCommand(const DesktopCommand& command);

    // Whether a running program's executable path contains name; an empty name matches nothing.
    static bool isRunningProcess(const QString& name);
    static QString getProcessPathWithPid(qint64 pid);
    static QString getProcessNameWithPid(qint64 pid);
    // Whether the system asks the user before the screen may be captured; never on X11. The
    // system version is logged.
    static bool isLaterThenMacOS10_15();
    // VERSION_ID of the os-release file; empty when it cannot be read.
    static QString systemVersion(const QString& osReleasePath = QStringLiteral("/etc/os-release"));
    // Opens the folder holding path (select) or path itself; with checkExists, nothing when it is
    // gone. When nothing opens it, the folder's path is given as executeFile gives a file's.
    static void openFileFolder(const QString& path, bool select, bool checkExists, QWidget* parent);
};
