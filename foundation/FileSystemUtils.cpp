#include "FileSystemUtils.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

bool FileSystemUtils::exists(const QString& path)
{
    return QFileInfo::exists(path);
}

QString FileSystemUtils::filePath(const QString& path)
{
    return QFileInfo(path).path();
}

bool FileSystemUtils::moveToTrash(const QString& path)
{
    // Qt 5.15 falls back on the working folder when it cannot make the home trash, and moves the
    // file into "./files": make sure of the home trash first.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir(dataHome).mkpath(QStringLiteral("Trash"))) {
        Log("FileSystemUtils", 2, "no trash folder in %s; %s stays", qUtf8Printable(dataHome), qUtf8Printable(path));
        return false;
    }
    QString pathInTrash;
    if (!QFile::moveToTrash(path, &pathInTrash)) {
        Log("FileSystemUtils", 2, "cannot move %s to the trash; it stays", qUtf8Printable(path));
        return false;
    }
    Log("FileSystemUtils", 1, "moved %s to the trash as %s", qUtf8Printable(path), qUtf8Printable(pathInTrash));
    return true;
}
