#include "RySettings.h"

#include "Framework.h"
#include "SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {
const int kDefaultUpdateMode = 1;

QString defaultStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
        + QStringLiteral("/VuviroVudorave/VuviroVudorave.ini");
}
} // namespace

RySettings::RySettings()
{
    reopen(defaultStorePath());
}

RySettings* RySettings::instance()
{
    static RySettings settings;
    return &settings;
}

void RySettings::reopen(const QString& iniPath)
{
    m_path = iniPath;
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    m_store = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    // Texts stay readable in the file; other encodings would escape every non-ASCII letter.
    m_store->setIniCodec("UTF-8");
}

QSettings& RySettings::store()
{
    return *m_store;
}

void RySettings::setStorePath(const QString& iniPath)
{
    RySettings* self = instance();
    QMutexLocker lock(&self->m_mutex);
    self->reopen(iniPath.isEmpty() ? defaultStorePath() : iniPath);
}

QString RySettings::storePath()
{
    RySettings* self = instance();
    QMutexLocker lock(&self->m_mutex);
    return self->m_path;
}

QVariant RySettings::applicationParam(const QString& key, const QVariant& defaultValue)
{
    RySettings* self = instance();
    QMutexLocker lock(&self->m_mutex);
    return self->store().value(key, defaultValue);
}

bool RySettings::setApplicationParam(const QString& key, const QVariant& value)
{
    RySettings* self = instance();
    QMutexLocker lock(&self->m_mutex);
    QSettings& settings = self->store();
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    const QString line = QStringLiteral("settings: cannot write \"%1\" to %2").arg(key, self->m_path);
    lock.unlock();
    Framework::writeLog(line);
    return false;
}

void RySettings::appendLogPath(const QString& path)
{
    RySettings* self = instance();
    QMutexLocker lock(&self->m_mutex);
    if (!path.isEmpty() && !self->m_logPaths.contains(path))
        self->m_logPaths.append(path);
}

QStringList RySettings::logPaths()
{
    RySettings* self = instance();
    QMutexLocker lock(&self->m_mutex);
    return self->m_logPaths;
}

QString RySettings::currentLanguage(const QString& defaultLanguage)
{
    return applicationParam(SettingsKeys::kLanguage, defaultLanguage).toString();
}

void RySettings::setCurrentLanguage(const QString& language)
{
    setApplicationParam(SettingsKeys::kLanguage, language);
}

QString RySettings::currentSkin(const QString& defaultSkin)
{
    return applicationParam(SettingsKeys::kSkin, defaultSkin).toString();
}

void RySettings::setCurrentSkin(const QString& skin)
{
    setApplicationParam(SettingsKeys::kSkin, skin);
}

bool RySettings::appAutoUpdateEnabled()
{
    return applicationParam(SettingsKeys::kAutoUpdate, true).toBool();
}

void RySettings::setAppAutoUpdateEnabled(bool enabled)
{
    setApplicationParam(SettingsKeys::kAutoUpdate, enabled);
}

int RySettings::updateMode()
{
    return applicationParam(SettingsKeys::kUpdateMode, kDefaultUpdateMode).toInt();
}

void RySettings::setUpdateMode(int mode)
{
    setApplicationParam(SettingsKeys::kUpdateMode, mode);
}
