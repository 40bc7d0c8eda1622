#pragma once

#include "StoredTask.h"

#include <QString>
#include <QVector>

// The task list in its order, kept in a JSON file that is rewritten whole and atomically at each
// edit, so a crash leaves either the old list or the new one.
class TaskStore {
public:
    explicit TaskStore(QString filePath);

    struct LoadResult {
        enum class Outcome { Loaded, NoFile, Damaged };
        Outcome outcome = Outcome::NoFile;
        QString problem; // why a damaged file could not be used
        QString setAsidePath; // where a damaged file was moved; empty when it could not be moved
    };
    // Reads the file. A file that cannot be read or is not a valid task list is moved aside, so that
    // nothing overwrites it, and the list starts empty.
    LoadResult load();

    enum class EditResult {
        Saved,
        UnknownName, // nothing changed
        NotSaved, // changed in memory, but the file could not be written: see saveError()
    };
    // Adds the task at the end, or replaces the task of that name in its place.
    EditResult add(const StoredTask& task);
    // Replaces the task named oldName, which may take a new name. A task that already bore the new
    // name gives way to it, so names stay unique.
    EditResult change(const QString& oldName, const StoredTask& task);
    EditResult remove(const QString& name);

    const QVector<StoredTask>& tasks() const { return m_tasks; }
    QString saveError() const { return m_saveError; }
    QString filePath() const { return m_filePath; }

private:
    int indexOf(const QString& name) const;
    EditResult save();
    QString setAside() const;

    QString m_filePath;
    QVector<StoredTask> m_tasks;
    QString m_saveError;
};
