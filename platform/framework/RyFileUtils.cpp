#include "RyFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

bool RyFileUtils::isFolderPathWritable(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    // Making a file is the only answer that holds for root and for read-only file systems.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}

QString RyFileUtils::makeOSLikePath(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}
