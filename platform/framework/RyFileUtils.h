#pragma once

#include <QString>

class RyFileUtils {
public:
    // True when a file can really be made in the existing folder (tried, not guessed from
    // permission bits, which say nothing for root or read-only mounts).
    static bool isFolderPathWritable(const QString& path);
    // The path in this system's form: "/" separators, no "." or ".." parts, no doubled or
    // trailing separator.
    static QString makeOSLikePath(const QString& path);
};
