#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// The table of every setting the program keeps in the store (RySettings): its key, the type of its
// value, its default and, for numbers, the range the program can use. Every read and write of a
// setting goes through here, so a key has one default wherever it is read.
//
// Reads never fail: a settings file may have been edited by hand, so a stored value of the wrong
// type reads as the default, and a number outside its range is clamped to it (or reads as the
// default, for choices from a list). Writes come from the program itself: a value of the wrong type
// or outside the range is refused and logged, and the store keeps what it held.
namespace Settings {

struct Range {
    int min;
    int max;
    // A stored 0 means "not chosen yet" and reads as the default.
    bool zeroIsUnset;
    // A number outside reads as the default instead of the nearer end (for choices from a list,
    // where the nearer end is no better guess than the default).
    bool outsideIsDefault;
};

struct Row {
    const char* key;
    // QMetaType::QVariant: the value is handed on as stored (its readers vet it themselves).
    int type;
    // Invalid where the default depends on the machine (a folder, the camera's picture size): the
    // reader supplies it to stored().value_or().
    QVariant defaultValue;
    std::optional<Range> range;
};

const std::vector<Row>& rows();
// The row of `key`, or null when the program keeps no such setting.
const Row* rowOf(const QString& key);

// `stored` brought into `range`: a number outside is clamped (or read as `defaultValue`, as the
// range says), text that is no number reads as `defaultValue`.
QVariant bounded(const Range& range, const QVariant& stored, const QVariant& defaultValue);

// The usable stored value of `key`, of its row's type; nothing when none is stored or the stored one
// cannot be used.
std::optional<QVariant> stored(const char* key);
// The stored value of `key`, or its default.
QVariant value(const char* key);
bool flag(const char* key);
int number(const char* key);
QString text(const char* key);

// Stores `value` under `key`; false when refused (wrong type, outside the range, unknown key) or
// when the store could not be written.
bool set(const char* key, const QVariant& value);

} // namespace Settings
