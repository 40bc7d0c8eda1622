/*
 * Static start-up steps that turn product data and stored settings into application-wide state:
 * font, log files, skin, About icon and the receiver of settings errors. The class keeps no state
 * of its own; each step hands its result to Qt, the framework, the log or the settings store.
 * openLogFiles sets the file and level of the log that the font and skin steps write to.
 */
#include "AppStartup.h"

#include "Framework.h"
#include "Log.h"
#include "MainWindowBase.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"
#include "RySettings.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/Utils.h"
#include "platform/taskdaemon/TaskDaemonConfig.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QStandardPaths>
#include <QUrl>

namespace {
const int kApplicationFontPoints = 10;
} // namespace

void AppStartup::applyAboutIconSetting(const QString& isAboutIconShow)
{
    // An empty string would also convert to 0, so it is tested first; without that test an empty
    // parameter would hide the icon.
    if (!isAboutIconShow.isEmpty() && isAboutIconShow.toInt() == 0)
        Framework::setAboutIcnShow(false);
}

QString AppStartup::chooseApplicationFont(const QString& language)
{
    QString family = MainWindowBase::appFontConf(language);
    if (family.isEmpty() || !MainWindowBase::fontExist(family))
        family = MainWindowBase::appFontConf(QStringLiteral("en"));
    // Tested again because family may by now be the English one, which can be missing too.
    // Returning before setFont leaves Qt's current font in place.
    if (!MainWindowBase::fontExist(family)) {
        Log("MAIN", 1, "config font not exit, use sys font!!!");
        return QString();
    }
    QApplication::setFont(QFont(family, kApplicationFontPoints));
    return family;
}

void AppStartup::openLogFiles()
{
    const QString logPath = QDir::toNativeSeparators(Utils::getAppLogPath());
    SetLogfile(logPath.toLocal8Bit().constData());
    SetLogLevel(1);
    RySettings::appendLogPath(logPath);
    RySettings::appendLogPath(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Log Files/"));
    RySettings::appendLogPath(TaskDaemonConfig::logFilePath());
    Log("MAIN", 1, "version %s-%s", RyProductInfo::productVersion().toUtf8().constData(),
        RyProductInfo::programVersion().toUtf8().constData());
    Log("MAIN", 1, "Qt version Qt5");
}

void AppStartup::openProductUrl(const QString& url)
{
    // Trimming turns a URL made of blanks into an empty one, which is then skipped.
    const QString trimmed = url.trimmed();
    if (!trimmed.isEmpty())
        QDesktopServices::openUrl(QUrl(trimmed));
}

void AppStartup::applySkin()
{
    const bool followTheme = Settings::flag(SettingsKeys::kFollowSystemTheme);
    Log("MAIN", 1, "bFollowTheme = [%d]", followTheme);
    Log("MAIN", 1, "isInDarkMode = [%d]", Utils::applicationIsInDarkMode());
    const QString defaultSkin = RyProductInfo::defaultSkin();
    const QString skin = RySettings::currentSkin(defaultSkin);
    Log("MAIN", 1, "skin: %s", qUtf8Printable(skin));
    // The second test is there because a failing default skin has nothing left to fall back to.
    if (!RyResourceMgr::setCurrentSkin(skin) && skin != defaultSkin) {
        Log("MAIN", 1, "no skin \"%s\", using \"%s\"", qUtf8Printable(skin), qUtf8Printable(defaultSkin));
        RyResourceMgr::setCurrentSkin(defaultSkin);
    }
}

void AppStartup::reportSettingsProblems(bool enabled)
{
    if (!enabled) {
        RySettings::setProblemHandler(nullptr);
        return;
    }
    // A write may fail on any thread and deep inside a caller: the box waits for the event loop.
    RySettings::setProblemHandler([](const QString& message) {
        // The message is captured by value since the lambda runs after the reporting call has
        // returned; qApp as context moves it to the application object's thread.
        QMetaObject::invokeMethod(
            qApp, [message] { RyMessageBox::warning(nullptr, RyProductInfo::productName(), message); },
            Qt::QueuedConnection);
    });
}
