/*
 * Keeps each hotkey as a group of its own in Shortcuts.ini. Both directions open the file anew and
 * the class holds no copy, so a listener that reads a shortcut back on changed() gets what the
 * file settings now contain.
 */
#include "ShortcutStore.h"

#include "Log.h"
#include "RySettings.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const char* const kLogTag = "ShortcutStore";
}

ShortcutStore* ShortcutStore::instance()
{
    // Lives until the process ends.
    static ShortcutStore store;
    return &store;
}

QString ShortcutStore::filePath()
{
    // Beside the settings file, so a test that moves the settings moves the shortcuts with them.
    return QFileInfo(RySettings::storePath()).absolutePath() + QStringLiteral("/Shortcuts.ini");
}

std::optional<MASShortcut> ShortcutStore::shortcut(const QString& key) const
{
    QSettings file(filePath(), QSettings::IniFormat);
    file.beginGroup(key);
    QVariantMap data;
    for (const QString& name : file.childKeys())
        data.insert(name, file.value(name));
    return MASShortcut::shortcutWithData(data);
}

void ShortcutStore::setShortcut(const QString& key, const std::optional<MASShortcut>& shortcut)
{
    {
        QSettings file(filePath(), QSettings::IniFormat);
        // The whole group goes first: a cleared shortcut leaves nothing behind, and a new one
        // inherits no value from the old.
        file.remove(key);
        if (shortcut) {
            file.beginGroup(key);
            const QVariantMap data = shortcut->data();
            for (auto it = data.cbegin(); it != data.cend(); ++it)
                file.setValue(it.key(), it.value());
            file.endGroup();
        }
        // Writing is put off until sync(), so status() could not report a failed write before it.
        file.sync();
        if (file.status() != QSettings::NoError)
            Log(kLogTag, 2, "cannot write %s to %s", qUtf8Printable(key), qUtf8Printable(filePath()));
    }
    // Sent after the block has closed the file, and after a failed write too.
    emit changed();
}
