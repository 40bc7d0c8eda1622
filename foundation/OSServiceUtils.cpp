#include "OSServiceUtils.h"

#include "DesktopOpener.h"
#include "DockAutoHide.h"
#include "Log.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"
#include "SystemSettingsPanes.h"
#include "Utils.h"
#include "platform/taskdaemon/TaskDaemonConfig.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

const QString kDefaultPrivilegedRunner = QStringLiteral("pkexec");
const QString kDefaultShell = QStringLiteral("/bin/bash");

// pkexec's answers for a dismissed prompt and for a refused or failed authorisation.
constexpr int kPromptDismissed = 126;
constexpr int kNotAuthorised = 127;
// The exit code callers take as "cancelled".
constexpr int kCancelledExitCode = 1;
// A shell's status for a command that could not be found or run.
constexpr int kNotRunStatus = 127 << 8;
// The status of a runner that did not end by itself.
constexpr int kCrashedStatus = -1;

constexpr qint64 kCopyChunkBytes = 1 << 20;

QString& privilegedRunner()
{
    static QString runner = kDefaultPrivilegedRunner;
    return runner;
}

QString& scriptShell()
{
    static QString shell = kDefaultShell;
    return shell;
}

OSServiceUtils::PowerActionRunner& powerActionRunner()
{
    static OSServiceUtils::PowerActionRunner runner;
    return runner;
}

QString installerScript(int install, bool audioDriver)
{
    if (audioDriver)
        return install != 0 ? QStringLiteral("install_AudioDriver.sh") : QStringLiteral("uninstall_AudioDriver.sh");
    return install != 0 ? TaskDaemonConfig::installScript() : TaskDaemonConfig::uninstallScript();
}

// What the task daemon's scripts are told: its name on the bus and, to install, its program,
// which lies beside the running program, and the running program, the only one it lets register.
QStringList taskDaemonScriptArguments(int install)
{
    QStringList arguments { TaskDaemonConfig::serviceName() };
    if (install != 0) {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        arguments << QFileInfo(program).absolutePath() + QLatin1Char('/') + TaskDaemonConfig::daemonProgramName()
                  << program;
    }
    return arguments;
}

// Runs the command (a program, then its arguments) that runs script, and waits until it ends, as
// the callers expect. The status as a shell reports it: the exit code times 256, with pkexec's own
// answers for a dismissed or refused prompt taken as a cancel when the command goes through it; kNotRunStatus when the
// script or the program is missing; kCrashedStatus when the program did not end by itself.
int runScript(const QString& script, const QStringList& command, bool throughPkexec)
{
    // No password prompt, and no run, for a script that is not there.
    if (!QFileInfo(script).isFile()) {
        Log("OSServiceUtils", 2, "script not found: %s", qUtf8Printable(script));
        return kNotRunStatus;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(-1)) {
        Log("OSServiceUtils", 2, "%s cannot be started: %s", qUtf8Printable(command.first()),
            qUtf8Printable(process.errorString()));
        return kNotRunStatus;
    }
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return kCrashedStatus;
    int exitCode = process.exitCode();
    if (throughPkexec && (exitCode == kPromptDismissed || exitCode == kNotAuthorised))
        exitCode = kCancelledExitCode;
    return exitCode << 8;
}

QString shellQuoted(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The command a privileged run executes, as a script an operator can read or run by hand.
void writeCommandFile(const QString& path, const QStringList& command)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Log("OSServiceUtils", 2, "command file %s cannot be written", qUtf8Printable(path));
        return;
    }
    QStringList words;
    for (const QString& word : command)
        words << shellQuoted(word);
    file.write("#!/bin/bash\n");
    file.write(words.join(QLatin1Char(' ')).toUtf8());
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
        | QFileDevice::ExeOther);
}

// Copies src over dst through a temporary file beside dst, so dst is either the old or the
// complete new file. 0 or an errno value.
int copyReplacing(const QString& src, const QString& dst)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return QFileInfo(src).exists() ? EACCES : ENOENT;
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly))
        return EACCES;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunkBytes);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return EIO;
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return ENOSPC;
        }
    }
    if (!out.commit())
        return EIO;
    QFile::setPermissions(dst, in.permissions());
    return 0;
}

// rename(2) where it can, else copy and remove. 0 or an errno value.
int moveReplacing(const QString& src, const QString& dst)
{
    if (std::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) == 0)
        return 0;
    const int renameError = errno;
    if (renameError != EXDEV)
        return renameError;
    if (QFileInfo(src).isDir())
        return EXDEV;
    if (const int copyError = copyReplacing(src, dst))
        return copyError;
    // The copy is complete; a source that cannot be removed is reported, and both stay.
    return QFile::remove(src) ? 0 : EACCES;
}

// The warning's button that copies the path.
constexpr QDialogButtonBox::StandardButton kCopyPathButton = QDialogButtonBox::Apply;

// Tells the user that no application took the file or folder, and offers its path to open it
// some other way.
void warnNothingOpened(QWidget* parent, const QString& path, bool folder)
{
    const char* const text = folder
        ? QT_TRANSLATE_NOOP("OSServiceUtils", "No application on this desktop could open this folder. Its path is:")
        : QT_TRANSLATE_NOOP("OSServiceUtils", "No application on this desktop could open this file. Its path is:");
    RyMessageBox box(parent);
    box.setIcon(RyMessageBox::Warning);
    box.setMsgTitle(RyProductInfo::productName());
    box.setLabelInfo(QCoreApplication::translate("OSServiceUtils", text) + QLatin1Char('\n') + path);
    box.addButton(QCoreApplication::translate("OSServiceUtils", "Copy Path"), kCopyPathButton);
    box.setDefaultButton(QDialogButtonBox::Ok);
    box.setEscapeButton(QDialogButtonBox::Ok);
    if (parent)
        box.setWindowModality(Qt::WindowModal);
    box.adjustSize();
    if (box.exec() == kCopyPathButton)
        QGuiApplication::clipboard()->setText(path);
}

// Opens path through the desktop; the warning follows, over parent while it lives, when nothing
// opened it.
void openThroughDesktop(const QString& path, QWidget* parent, bool folder)
{
    if (path.isEmpty()) {
        Log("OSServiceUtils", 2, "nothing to open");
        return;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    DesktopOpener::open(absolute,
        [parent = QPointer<QWidget>(parent), absolute, folder] { warnNothingOpened(parent, absolute, folder); });
}

} // namespace

int OSServiceUtils::UserExecute(const QString& folder, int install, bool audioDriver)
{
    const QString commandFile = folder + "/command.sh";
    QFile::remove(commandFile);
    const QString script
        = RyResourceMgr::applicationDataDir() + QLatin1Char('/') + installerScript(install, audioDriver);
    // Both installers work in the user's own session (the sound server, the session bus and the
    // user's folders): run as root they would find none of it, so they run as the user, without
    // asking for a password.
    const QStringList command
        = QStringList { scriptShell(), script } + (audioDriver ? QStringList() : taskDaemonScriptArguments(install));
    writeCommandFile(commandFile, command);
    const int status = runScript(script, command, false);
    Log("OSServiceUtils", 1, "install:%d, osascript status code: %d", install, status);
    return status;
}

int OSServiceUtils::runScriptAsAdministrator(const QString& script, const QStringList& arguments)
{
    return runScript(script, QStringList { privilegedRunner(), scriptShell(), script } + arguments, true);
}

void OSServiceUtils::setPrivilegedRunner(const QString& program)
{
    privilegedRunner() = program.isEmpty() ? kDefaultPrivilegedRunner : program;
}

void OSServiceUtils::setScriptShell(const QString& program)
{
    scriptShell() = program.isEmpty() ? kDefaultShell : program;
}

void OSServiceUtils::executeFile(const QString& path, QWidget* parent)
{
    openThroughDesktop(path, parent, false);
}

bool OSServiceUtils::moveFile(const QString& src, const QString& dst)
{
    const int slash = dst.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        Utils::ensureExists(dst.left(slash));
    Log("OSServiceUtils", 1, "mv: %s to %s", qUtf8Printable(src), qUtf8Printable(dst));
    const int error = moveReplacing(src, dst);
    if (error != 0) {
        Log("OSServiceUtils", 2, "mv command error, error code: %d", error);
        return false;
    }
    return true;
}

void OSServiceUtils::setHiddenFile(const QString& path)
{
    const QFileInfo file(path);
    if (file.fileName().startsWith(QLatin1Char('.')))
        return;
    if (!QFile::rename(path, file.dir().filePath(QLatin1Char('.') + file.fileName())))
        Log("OSServiceUtils", 2, "chflags command error, hidden file: %s", qUtf8Printable(path));
}

void OSServiceUtils::shutdown()
{
    static const QString kPowerOff = QStringLiteral("PowerOff");
    if (const PowerActionRunner& runner = powerActionRunner()) {
        if (!runner(kPowerOff))
            Log("OSServiceUtils", 2, "shut down was refused");
        return;
    }
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    // Interactive, so that the system may ask for rights the user lacks.
    const QDBusMessage reply = manager.call(kPowerOff, true);
    if (reply.type() == QDBusMessage::ErrorMessage)
        Log("OSServiceUtils", 2, "shut down failed: %s", qUtf8Printable(reply.errorMessage()));
}

void OSServiceUtils::setPowerActionRunner(PowerActionRunner runner)
{
    powerActionRunner() = std::move(runner);
}

void OSServiceUtils::openSetting(Privacy_Setting setting)
{
    const std::optional<SystemSettingsPanes::Pane> pane = SystemSettingsPanes::paneFor(setting);
    if (!pane) {
        Log("OSServiceUtils", 1, "openSetting(%d): no settings program governs this permission", int(setting));
        return;
    }
    SystemSettingsPanes::open(*pane);
}

std::optional<OSServiceUtils::DesktopCommand> OSServiceUtils::firstCommandOnPath(const QList<DesktopCommand>& commands)
{
    for (const DesktopCommand& command : commands) {
        if (!QStandardPaths::findExecutable(command.program).isEmpty())
            return command;
    }
    return std::nullopt;
}

bool OSServiceUtils::startDesktopCommand(const DesktopCommand& command)
{
    const bool started = QProcess::startDetached(command.program, command.arguments);
    Log("OSServiceUtils", started ? 1 : 2, "%s %s: %s", qUtf8Printable(command.program),
        qUtf8Printable(command.arguments.join(QLatin1Char(' '))), started ? "started" : "cannot start");
    return started;
}

void OSServiceUtils::beep()
{
    QApplication::beep();
}

void OSServiceUtils::setDockHide(bool visible)
{
    if (visible) {
        DockAutoHide::restore();
        return;
    }
    DockAutoHide dock;
    if (!dock.isAvailable()) {
        Log("OSServiceUtils", 1, "setDockHide(0): this desktop (%s) has no panel or dock setting to hide it",
            qUtf8Printable(qEnvironmentVariable("XDG_CURRENT_DESKTOP")));
        return;
    }
    dock.hide();
}

bool OSServiceUtils::dockIsHide()
{
    // True while the dock shows: nothing this program hid is waiting to be put back.
    return !DockAutoHide::hasKeptValues();
}

void OSServiceUtils::setHideDesktopIcon(bool restore)
{
    Log("OSServiceUtils", 1, "setHideDesktopIcon(%d): other applications are not hidden on this system", int(restore));
}

QString OSServiceUtils::getLocalLanguage()
{
    const QString first = QLocale().uiLanguages().value(0);
    if (first.contains(QLatin1String("zh-Hans")))
        return QStringLiteral("zh_CN");
    if (first.contains(QLatin1String("zh-Hant")))
        return QStringLiteral("zh_TW");
    // This system may name Chinese without its script ("zh", "zh-TW"): the locale knows it.
    const QLocale firstLocale(first);
    if (firstLocale.language() == QLocale::Chinese)
        return firstLocale.script() == QLocale::TraditionalHanScript ? QStringLiteral("zh_TW")
                                                                     : QStringLiteral("zh_CN");
    for (const char* code : { "en", "fr", "de", "ja", "es", "pt" }) {
        if (first.contains(QLatin1String(code)))
            return QLatin1String(code);
    }
    return QStringLiteral("en");
}

bool OSServiceUtils::isRunningProcess(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        bool isPid = false;
        const qint64 pid = entry->toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString path = getProcessPathWithPid(pid);
        if (!path.isEmpty() && path.contains(name)) {
            Log("OSServiceUtils", 1, "      PID:%d  |  ProcessPath:%s  ", int(pid), qUtf8Printable(path));
            return true;
        }
    }
    return false;
}

QString OSServiceUtils::getProcessPathWithPid(qint64 pid)
{
    if (pid <= 0)
        return QString();
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

QString OSServiceUtils::getProcessNameWithPid(qint64 pid)
{
    const QString path = getProcessPathWithPid(pid);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool OSServiceUtils::isLaterThenMacOS10_15()
{
    Log("OSServiceUtils", 1, "ProductVersion: %s", qUtf8Printable(systemVersion()));
    return false;
}

QString OSServiceUtils::systemVersion(const QString& osReleasePath)
{
    QFile file(osReleasePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream lines(&file);
    const QString key = QStringLiteral("VERSION_ID=");
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (!line.startsWith(key))
            continue;
        QString value = line.mid(key.size());
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
            && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

void OSServiceUtils::openFileFolder(const QString& path, bool select, bool checkExists, QWidget* parent)
{
    if (checkExists && !QFileInfo::exists(path))
        return;
    openThroughDesktop(select ? QFileInfo(path).absolutePath() : path, parent, true);
}
