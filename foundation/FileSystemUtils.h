#pragma once

#include <QString>

class FileSystemUtils {
public:
    FileSystemUtils() = delete;

    // True when a file or a folder is at path.
    static bool exists(const QString& path);
    // The path without its last component.
    static QString filePath(const QString& path);
    // Moves the file to the desktop's trash, from where the user can bring it back. False, with a
    // log line, when it stays where it is.
    static bool moveToTrash(const QString& path);
};
