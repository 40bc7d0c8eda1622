#pragma once

// Files that tests write and read back.

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

namespace testfiles {

// Writes the file whole, adding the permissions given; fails the test when it cannot.
inline void writeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions extra = {})
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
    file.close();
    if (extra)
        QVERIFY(file.setPermissions(file.permissions() | extra));
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The device of the file system that holds the path; 0 when it cannot be found.
inline dev_t deviceOf(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : 0;
}

} // namespace testfiles
