#include "FileSystemUtils.h"

#include <QFileInfo>

bool FileSystemUtils::exists(const QString& path)
{
    return QFileInfo::exists(path);
}

QString FileSystemUtils::filePath(const QString& path)
{
    return QFileInfo(path).path();
}
