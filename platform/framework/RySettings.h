#pragma once

#include <QMutex>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// The program's one settings store: an INI file under the user's config folder
// ("VuviroVudorave/VuviroVudorave.ini"). Every write is synced to disk at once, so a later read,
// also after a restart, returns it. Keys are flat ("pid") or grouped with "/" ("Path/VideoFolder").
// All operations are static so that both RySettings::op() and RySettings::instance()->op() work.
//
// A file that cannot be read whole (values whose stored form would make Qt allocate without bound,
// lines Qt cannot parse) is kept beside it as "<name>.damaged" and rewritten from what could be
// read. Numbers with a known range are clamped to it when read. The program reads and writes its
// settings through the typed table of Settings.h, which keeps this class as its store.
class RySettings {
public:
    // Receives, once each, what the user must hear about the store: that the file was damaged and
    // set aside, and the first failed write. Called on the thread that met the problem, never under
    // the store's lock; a problem met before a handler exists is handed to it when it is set.
    using ProblemHandler = std::function<void(const QString& message)>;
    static void setProblemHandler(ProblemHandler handler);

    static RySettings* instance();

    // Points the store at another INI file (tests use a temporary one) and reopens it, so values
    // are read anew from that file. An empty path returns to the default file.
    static void setStorePath(const QString& iniPath);
    static QString storePath();

    static QVariant applicationParam(const QString& key, const QVariant& defaultValue = QVariant());
    // Stores and syncs; false when the file could not be written (the first failure is also
    // reported to the problem handler).
    static bool setApplicationParam(const QString& key, const QVariant& value);

    // The framework's list of log files (gathered for feedback); kept for this run, no duplicates.
    static void appendLogPath(const QString& path);
    static QStringList logPaths();

    static QString currentLanguage(const QString& defaultLanguage = QString());
    static void setCurrentLanguage(const QString& language);
    static QString currentSkin(const QString& defaultSkin = QString());
    static void setCurrentSkin(const QString& skin);

    static bool appAutoUpdateEnabled();
    static void setAppAutoUpdateEnabled(bool enabled);
    static int updateMode();
    static void setUpdateMode(int mode);

private:
    RySettings();
    void reopen(const QString& iniPath);
    void openStore();
    void repairDamagedFile();
    QString keepDamagedCopy() const;
    std::function<void()> takePendingReport();

    QMutex m_mutex;
    QString m_path;
    std::unique_ptr<QSettings> m_store;
    QStringList m_logPaths;
    ProblemHandler m_problemHandler;
    QString m_pendingProblem;
    bool m_writeFailureReported = false;
};
