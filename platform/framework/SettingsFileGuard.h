#pragma once

#include <QByteArray>
#include <QStringList>

// Vets the text of a settings file before QSettings reads it. QSettings turns "@Variant(...)" values
// into objects through QDataStream, which trusts every count it reads: a list announcing 2^31-1
// items makes it reserve them all and end the program, and deep nesting exhausts the stack. This
// walks each such value first, checking every count against the bytes present, and leaves out the
// lines whose values cannot be read safely.
class SettingsFileGuard {
public:
    struct Result {
        QByteArray readableText; // the file without the lines that cannot be read
        QStringList droppedKeys; // the keys of those lines, as written in the file
    };

    static Result vet(const QByteArray& fileText);

    // True when `blob`, the bytes of one stored value, holds a variant that QDataStream reads
    // without trusting a count that the bytes cannot back.
    static bool isReadableBlob(const QByteArray& blob, int streamVersion);
};
