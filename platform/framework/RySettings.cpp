#include "RySettings.h"

#include "Framework.h"
#include "Settings.h"
#include "SettingsFileGuard.h"
#include "SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

namespace {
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
    // What was not yet told concerns the file left behind.
    m_pendingProblem.clear();
    m_writeFailureReported = false;
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    repairDamagedFile();
}

void RySettings::openStore()
{
    m_store.reset();
    m_store = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    // Texts stay readable in the file; other encodings would escape every non-ASCII letter.
    m_store->setIniCodec("UTF-8");
}

// Opens the store on what can be read of the file. Lines whose values Qt cannot read safely are
// left out before Qt sees them; after lines Qt cannot parse, the file is rewritten from the values
// Qt did read, and a fresh store forgets the parse error, which QSettings otherwise keeps and shows
// on every later write.
void RySettings::repairDamagedFile()
{
    QString problem;
    QString copyPath;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        file.close();
        const SettingsFileGuard::Result vetted = SettingsFileGuard::vet(text);
        if (!vetted.droppedKeys.isEmpty()) {
            problem = QStringLiteral("unreadable values of %1").arg(vetted.droppedKeys.join(QStringLiteral(", ")));
            copyPath = keepDamagedCopy();
            QSaveFile readable(m_path);
            if (!readable.open(QIODevice::WriteOnly) || readable.write(vetted.readableText) < 0 || !readable.commit())
                problem += QStringLiteral("; the file could not be rewritten");
        }
    }
    openStore();
    const QStringList keys = m_store->allKeys(); // parses every section now, so a format error shows at once
    if (m_store->status() == QSettings::FormatError) {
        problem += QLatin1String(problem.isEmpty() ? "lines that cannot be parsed" : "; lines that cannot be parsed");
        if (copyPath.isEmpty())
            copyPath = keepDamagedCopy();
        if (keys.isEmpty()) {
            m_store.reset();
            QFile::remove(m_path);
        } else {
            // Setting one value makes QSettings write the whole file from what it read.
            m_store->setValue(keys.first(), m_store->value(keys.first()));
            m_store->sync();
        }
        openStore();
    }
    if (problem.isEmpty())
        return;
    Framework::writeLog(
        QStringLiteral("settings: %1 is damaged (%2); %3")
            .arg(m_path, problem,
                copyPath.isEmpty() ? QStringLiteral("no copy could be kept") : QStringLiteral("kept as ") + copyPath));
    m_pendingProblem = copyPath.isEmpty()
        ? QCoreApplication::translate("RySettings",
            "The settings file %1 was damaged. Settings that could not be read start from their defaults.")
              .arg(QDir::toNativeSeparators(m_path))
        : QCoreApplication::translate("RySettings",
            "The settings file %1 was damaged. A copy was kept as %2; settings that could not be read start from "
            "their defaults.")
              .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(copyPath));
}

// Copies the file to the first free name of "<name>.damaged", "<name>.damaged.2", ... so that an
// older damaged copy is kept as well; empty when no copy could be made.
QString RySettings::keepDamagedCopy() const
{
    const QString base = m_path + QStringLiteral(".damaged");
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('.') + QString::number(n);
    return QFile::copy(m_path, target) ? target : QString();
}

// The report of the pending problem to the handler, to run after unlocking; empty without a
// handler, which keeps the problem for the handler to come.
std::function<void()> RySettings::takePendingReport()
{
    if (!m_problemHandler || m_pendingProblem.isEmpty())
        return {};
    return [handler = m_problemHandler, message = std::exchange(m_pendingProblem, QString())] { handler(message); };
}

void RySettings::setProblemHandler(ProblemHandler handler)
{
    RySettings* self = instance();
    QMutexLocker lock(&self->m_mutex);
    self->m_problemHandler = std::move(handler);
    const std::function<void()> report = self->takePendingReport();
    lock.unlock();
    if (report)
        report();
}

void RySettings::setStorePath(const QString& iniPath)
{
    RySettings* self = instance();
    QMutexLocker lock(&self->m_mutex);
    self->reopen(iniPath.isEmpty() ? defaultStorePath() : iniPath);
    const std::function<void()> report = self->takePendingReport();
    lock.unlock();
    if (report)
        report();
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
    const QVariant value = self->m_store->value(key, defaultValue);
    const Settings::Row* row = Settings::rowOf(key);
    return row && row->range ? Settings::bounded(*row->range, value, defaultValue) : value;
}

bool RySettings::setApplicationParam(const QString& key, const QVariant& value)
{
    RySettings* self = instance();
    QMutexLocker lock(&self->m_mutex);
    self->m_store->setValue(key, value);
    self->m_store->sync();
    // A parse error of a file changed on disk stays in QSettings although the write went through;
    // a fresh store over the rewritten file starts clean.
    if (self->m_store->status() == QSettings::FormatError)
        self->openStore();
    if (self->m_store->status() == QSettings::NoError)
        return true;
    const QString line = QStringLiteral("settings: cannot write \"%1\" to %2").arg(key, self->m_path);
    if (!self->m_writeFailureReported) {
        self->m_writeFailureReported = true;
        self->m_pendingProblem = QCoreApplication::translate(
            "RySettings", "Settings cannot be saved to %1. Changes made now will be lost when the program ends.")
                                     .arg(QDir::toNativeSeparators(self->m_path));
    }
    const std::function<void()> report = self->takePendingReport();
    lock.unlock();
    Framework::writeLog(line);
    if (report)
        report();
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
    return Settings::stored(SettingsKeys::kLanguage).value_or(defaultLanguage).toString();
}

void RySettings::setCurrentLanguage(const QString& language)
{
    Settings::set(SettingsKeys::kLanguage, language);
}

QString RySettings::currentSkin(const QString& defaultSkin)
{
    return Settings::stored(SettingsKeys::kSkin).value_or(defaultSkin).toString();
}

void RySettings::setCurrentSkin(const QString& skin)
{
    Settings::set(SettingsKeys::kSkin, skin);
}

bool RySettings::appAutoUpdateEnabled()
{
    return Settings::flag(SettingsKeys::kAutoUpdate);
}

void RySettings::setAppAutoUpdateEnabled(bool enabled)
{
    Settings::set(SettingsKeys::kAutoUpdate, enabled);
}

int RySettings::updateMode()
{
    return Settings::number(SettingsKeys::kUpdateMode);
}

void RySettings::setUpdateMode(int mode)
{
    Settings::set(SettingsKeys::kUpdateMode, mode);
}
