#include "AppStartup.h"

#include "Framework.h"
#include "Log.h"
#include "MainWindowBase.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"
#include "RySettings.h"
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
    if (!isAboutIconShow.isEmpty() && isAboutIconShow.toInt() == 0)
        Framework::setAboutIcnShow(false);
}

QString AppStartup::chooseApplicationFont(const QString& language)
{
    QString family = MainWindowBase::appFontConf(language);
    if (family.isEmpty() || !MainWindowBase::fontExist(family))
        family = MainWindowBase::appFontConf(QStringLiteral("en"));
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
    const QString trimmed = url.trimmed();
    if (!trimmed.isEmpty())
        QDesktopServices::openUrl(QUrl(trimmed));
}

void AppStartup::applySkin()
{
    const bool followTheme = RySettings::applicationParam(SettingsKeys::kFollowSystemTheme, true).toBool();
    Log("MAIN", 1, "bFollowTheme = [%d]", followTheme);
    Log("MAIN", 1, "isInDarkMode = [%d]", Utils::applicationIsInDarkMode());
    const QString skin = RySettings::currentSkin(RyProductInfo::defaultSkin());
    Log("MAIN", 1, "skin: %s", qUtf8Printable(skin));
    RyResourceMgr::setCurrentSkin(skin);
}
