/*
 * Keeps the task list in memory and mirrors it to a JSON array on disk. load() accepts a file as a
 * whole or not at all, and replaces whatever the list held, so it belongs before the first edit.
 * Edits change m_tasks first and then pass through save(), which writes the full list. An edit
 * whose save failed therefore stays in memory and reaches the disk with the next save that
 * succeeds.
 */
#include "TaskStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <optional>

namespace {

// Reading and writing share these keys; changing one makes fromJson() refuse the files already
// written.
const QString keyName = QStringLiteral("name");
const QString keyEnable = QStringLiteral("enable");
const QString keyRepeat = QStringLiteral("repeat");
const QString keyWeek = QStringLiteral("week");
const QString keyDate = QStringLiteral("date");
const QString keyRecinfo = QStringLiteral("recinfo");

QJsonObject toJson(const StoredTask& task)
{
    return QJsonObject { { keyName, task.name }, { keyEnable, task.enable }, { keyRepeat, task.repeat },
        { keyWeek, task.week }, { keyDate, task.date }, { keyRecinfo, task.recinfo } };
}

// A task only when every value is there with its type: a guess at a missing one could start a
// recording nobody asked for.
std::optional<StoredTask> fromJson(const QJsonValue& value)
{
    // A value that is no object becomes an empty one here, and so fails the first check below.
    const QJsonObject object = value.toObject();
    for (const QString& key : { keyName, keyWeek, keyDate, keyRecinfo }) {
        if (!object.value(key).isString())
            return std::nullopt;
    }
    for (const QString& key : { keyEnable, keyRepeat }) {
        if (!object.value(key).isBool())
            return std::nullopt;
    }
    return StoredTask { object.value(keyName).toString(), object.value(keyEnable).toBool(),
        object.value(keyRepeat).toBool(), object.value(keyWeek).toString(), object.value(keyDate).toString(),
        object.value(keyRecinfo).toString() };
}

} // namespace

TaskStore::TaskStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

TaskStore::LoadResult TaskStore::load()
{
    m_tasks.clear();
    LoadResult result;
    QFile file(m_filePath);
    if (!file.exists())
        return result;

    // Set ahead of the checks so that each early return below reports damage; only the last step
    // turns it into Loaded.
    result.outcome = LoadResult::Outcome::Damaged;
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = file.errorString();
        result.setAsidePath = setAside();
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    // Well-formed JSON that is not an array has no parse error, so it needs a text of its own: a
    // non-empty problem is what marks the file as unusable from here on.
    if (!document.isArray())
        result.problem = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                      : QStringLiteral("not a list of tasks");

    QVector<StoredTask> tasks;
    QSet<QString> names;
    const QJsonArray entries = document.array();
    // Stops at the first bad entry. Positions count from 0, so a second entry without its week is
    // reported as entry 1.
    for (int i = 0; result.problem.isEmpty() && i < entries.size(); ++i) {
        const std::optional<StoredTask> task = fromJson(entries.at(i));
        if (!task)
            result.problem = QStringLiteral("entry %1 is not a complete task").arg(i);
        else if (names.contains(task->name))
            result.problem = QStringLiteral("entry %1 repeats the name of an earlier task").arg(i);
        else {
            names.insert(task->name);
            tasks.append(*task);
        }
    }
    if (!result.problem.isEmpty()) {
        result.setAsidePath = setAside();
        return result;
    }
    // The list is handed over only once every entry has passed, so a damaged file never leaves a
    // partial list behind.
    m_tasks = tasks;
    result.outcome = LoadResult::Outcome::Loaded;
    return result;
}

// Moves the file to the first free name of "tasks.json.damaged", "tasks.json.damaged.2", ... so that
// an older damaged copy is kept as well.
QString TaskStore::setAside() const
{
    const QString base = m_filePath + QStringLiteral(".damaged");
    QString target = base;
    // With ".damaged" and ".damaged.2" both taken, the loop ends at ".damaged.3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('.') + QString::number(n);
    return QFile::rename(m_filePath, target) ? target : QString();
}

int TaskStore::indexOf(const QString& name) const
{
    for (int i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks.at(i).name == name)
            return i;
    }
    return -1;
}

TaskStore::EditResult TaskStore::add(const StoredTask& task)
{
    const int index = indexOf(task.name);
    if (index >= 0)
        m_tasks[index] = task;
    else
        m_tasks.append(task);
    return save();
}

TaskStore::EditResult TaskStore::change(const QString& oldName, const StoredTask& task)
{
    const int index = indexOf(oldName);
    if (index < 0)
        return EditResult::UnknownName;
    m_tasks[index] = task;
    // The new task is written before the other bearer of its name is removed, because the removal
    // can shift positions. With A, B, C and C renamed to A, the list is briefly A, B, A; the first
    // A goes and B, A remain. Skipping index protects the task just written, and one removal is
    // enough as names were unique before.
    if (task.name != oldName) {
        for (int i = 0; i < m_tasks.size(); ++i) {
            if (i != index && m_tasks.at(i).name == task.name) {
                m_tasks.removeAt(i);
                break;
            }
        }
    }
    return save();
}

TaskStore::EditResult TaskStore::remove(const QString& name)
{
    const int index = indexOf(name);
    if (index < 0)
        return EditResult::UnknownName;
    m_tasks.removeAt(index);
    return save();
}

TaskStore::EditResult TaskStore::save()
{
    QJsonArray entries;
    for (const StoredTask& task : qAsConst(m_tasks))
        entries.append(toJson(task));

    // Cleared at each attempt, so the text describes the latest save only.
    m_saveError.clear();
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_saveError = QStringLiteral("cannot create the folder %1").arg(folder);
        return EditResult::NotSaved;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_saveError = file.errorString();
        return EditResult::NotSaved;
    }
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Indented));
    // The result of write() needs no check of its own: commit() also fails after an earlier write
    // error, and the existing file is replaced only when it succeeds.
    if (!file.commit()) {
        m_saveError = file.errorString();
        return EditResult::NotSaved;
    }
    return EditResult::Saved;
}
