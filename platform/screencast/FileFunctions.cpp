// Facts of files and of the file system.

#include "SkippedCalls.h"
#include "engine/ScreenCast.h"

using screencast::LogSkippedOnce;

#include <QFile>

#include <sys/stat.h>
#include <sys/statvfs.h>

MediaFileInfo GetMediaFileInfo(const QString& path)
{
    LogSkippedOnce("GetMediaFileInfo");
    return MediaFileInfo();
}

GifFileInfo GetGIFFileInfo(const QString& path)
{
    LogSkippedOnce("GetGIFFileInfo");
    return GifFileInfo();
}

qint64 GetFileSize(const QString& path)
{
    struct stat status = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return qint64(status.st_size);
}

qint64 GetFileSystemFreeSize(const QString& path)
{
    struct statvfs fileSystem = {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &fileSystem) != 0)
        return -1;
    // What an ordinary user may still write: root's reserve does not count.
    return qint64(fileSystem.f_bavail) * qint64(fileSystem.f_frsize);
}
