#pragma once

#include <QString>
#include <QVariant>

// The ranges of the stored numbers. A settings file may hold any text, so a number read from it is
// clamped to what the program can use before anyone sees it (a negative frame rate would fail
// every recording, a delay of -2^31 overflows when the engine's base is taken off).
namespace SettingsLimits {

struct Range {
    const char* key;
    int min;
    int max;
    // A stored 0 means "not chosen yet" and reads as the caller's default.
    bool zeroIsUnset;
    // A number outside reads as the caller's default instead of the nearer end (for choices from a
    // list, where the nearer end is no better guess than the default).
    bool outsideIsDefault;
};

// The range of `key`, or null when its value is not a bounded number.
const Range* rangeOf(const QString& key);

// `stored` brought into `range`: a number outside is clamped (or read as `defaultValue`, as the
// range says), text that is no number reads as `defaultValue`.
QVariant bounded(const Range& range, const QVariant& stored, const QVariant& defaultValue);

} // namespace SettingsLimits
