#pragma once

#include <QString>

class FileSystemUtils {
public:
    FileSystemUtils() = delete;

    // True when a file or a folder is at path.
    static bool exists(const QString& path);
    // The path without its last component.
    static QString filePath(const QString& path);
};
